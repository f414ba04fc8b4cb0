# The Japanese UTF-8 locale that Wine needs to run a program as on a
# Japanese system (LANG=ja_JP.UTF-8 gives the UI language 0x0411 and the
# ANSI code page 932 only where the locale exists; without it Wine falls
# back to English and code page 1252). Sourced by the scripts that need it:
#
#   . tests/windows/japanese-locale.sh
#   japanese_locale_ready || echo "skipped: $japanese_locale_missing"
#
# The locale is made where it is missing and this is root: Debian's
# `locales` package has its source, and localedef builds it into the
# system's locale archive (Debian's locale-gen only builds what
# /etc/locale.gen lists, and takes no names).
japanese_locale_missing=""
japanese_locale_ready() {
  if locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then return 0; fi
  if [ "$(id -u)" -ne 0 ] || ! command -v localedef >/dev/null ||
     [ ! -f /usr/share/i18n/locales/ja_JP ]; then
    japanese_locale_missing="no ja_JP.UTF-8 locale, and it cannot be made here (it needs root and Debian's locales package)"
    return 1
  fi
  if ! localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 >/dev/null 2>&1 ||
     ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    japanese_locale_missing="localedef could not make the ja_JP.UTF-8 locale"
    return 1
  fi
  echo "made the ja_JP.UTF-8 locale with localedef"
}
