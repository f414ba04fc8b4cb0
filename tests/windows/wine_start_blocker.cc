// Preloaded into Wine (LD_PRELOAD), takes the page at 0x7ffe0000 that Wine
// maps for the Windows shared user data before it loads any program, so that
// Wine fails to start the program the way it does now and then when its
// loader's heap happens to lie there. tests/stages/30-windows.sh uses it to
// check that tests/windows/wine-run.sh reports such a start as Wine's.
#include <sys/mman.h>

namespace {

__attribute__((constructor)) void TakeTheSharedUserDataPage() {
  void* const page = reinterpret_cast<void*>(0x7ffe0000);
  mmap(page, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
}

}  // namespace
