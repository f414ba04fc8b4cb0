/* The floor of a typical run: the least that any tool must do to answer the
 * host, namely open the exchange file, copy it into a work file and rename
 * the work file over the exchange file. Built statically by bench/run.sh, so
 * that its start-up is as cheap as a process start can be.
 *
 * Usage: copy_floor EXCHANGE WORK
 */
#include <stdio.h>

int main(int argc, char** argv) {
  static char buf[1 << 16];
  FILE* in;
  FILE* out;
  size_t n;
  int ok = 1;

  if (argc != 3) {
    fputs("usage: copy_floor EXCHANGE WORK\n", stderr);
    return 2;
  }
  in = fopen(argv[1], "rb");
  if (!in) {
    perror(argv[1]);
    return 1;
  }
  out = fopen(argv[2], "wb");
  if (!out) {
    perror(argv[2]);
    fclose(in);
    return 1;
  }
  while ((n = fread(buf, 1, sizeof buf, in)) > 0) {
    if (fwrite(buf, 1, n, out) != n) ok = 0;
  }
  if (ferror(in)) ok = 0;
  if (fclose(out) != 0) ok = 0;
  fclose(in);
  if (!ok || rename(argv[2], argv[1]) != 0) {
    perror("copy_floor");
    return 1;
  }
  return 0;
}
