@echo off
rem The Windows test programs on a Windows machine, where what Wine cannot
rem show counts: removal and replacement with POSIX semantics, names left
rem pending deletion, share modes between sessions, folders on a network share.
rem
rem   run-on-windows.cmd [FOLDER]
rem
rem FOLDER holds the test programs of the Windows build (build\windows\tests:
rem number_format_diff.exe, disk_contract.exe, win32_folder_calls.exe,
rem console_text.exe, lines_code_page.exe, stop_events.exe); without
rem it, the folder this script stands in. Each program works in a folder of its
rem own under %TEMP%, so start the script from a command prompt whose TEMP lies
rem on the disk to check (set TEMP=\\server\share\scratch for a network share).
rem Each program prints its cases, the failed ones with what went wrong, and a
rem count; the script ends with a line that counts the programs that failed,
rem and with that count as its exit status.
setlocal EnableExtensions EnableDelayedExpansion
set "folder=%~1"
if "%folder%"=="" set "folder=%~dp0"
if not "%folder:~-1%"=="\" set "folder=%folder%\"
set programs=0
set failed=0
for %%p in (number_format_diff disk_contract win32_folder_calls console_text lines_code_page stop_events) do (
  set /a programs+=1
  call :run %%p
  if errorlevel 1 set /a failed+=1
)
echo run-on-windows: %programs% programs, %failed% failed
exit /b %failed%

rem :run NAME runs NAME.exe from the folder; a start that ends at once with
rem status 1 and without a word (the program never ran, as Wine does now and
rem then) is tried again, three times in all.
:run
set "program=%folder%%1.exe"
if not exist "%program%" (
  echo %1: %program% is missing
  exit /b 1
)
set "out=%TEMP%\run-on-windows-%1.txt"
for /l %%t in (1,1,3) do (
  "%program%" >"%out%" 2>&1
  set status=!errorlevel!
  for %%f in ("%out%") do set size=%%~zf
  if not "!status!!size!"=="10" goto ran
  if %%t lss 3 echo %1: ended at once without a word; started again
)
:ran
type "%out%"
del "%out%"
if not "%status%"=="0" (
  echo %1: FAILED, status %status%
  exit /b 1
)
echo %1: passed
exit /b 0
