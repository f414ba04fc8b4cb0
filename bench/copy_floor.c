/* The floor of a run: the least that any tool must do to answer the host,
 * namely open the exchange file, copy it into a work file and rename the
 * work file over the exchange file. Built statically by bench/run.sh, so
 * that its start-up is as cheap as a process start can be.
 *
 * Usage: copy_floor EXCHANGE WORK [COPIES]
 *
 * COPIES (default 1) copies the exchange file into the work file that many
 * times, all in the one process, before the rename: with 2 it reads the file
 * twice and writes it twice, which is what a run that echoes every line of
 * a big file owes at the least (a counting copy, then the result).
 */
#include <stdio.h>
#include <stdlib.h>

static int copy_once(const char* from, const char* to) {
  static char buf[1 << 16];
  FILE* in;
  FILE* out;
  size_t n;
  int ok = 1;

  in = fopen(from, "rb");
  if (!in) {
    perror(from);
    return 0;
  }
  out = fopen(to, "wb");
  if (!out) {
    perror(to);
    fclose(in);
    return 0;
  }
  while ((n = fread(buf, 1, sizeof buf, in)) > 0) {
    if (fwrite(buf, 1, n, out) != n) ok = 0;
  }
  if (ferror(in)) ok = 0;
  if (fclose(out) != 0) ok = 0;
  fclose(in);
  return ok;
}

int main(int argc, char** argv) {
  int copies = 1;
  int i;

  if (argc != 3 && argc != 4) {
    fputs("usage: copy_floor EXCHANGE WORK [COPIES]\n", stderr);
    return 2;
  }
  if (argc == 4) copies = atoi(argv[3]);
  if (copies < 1) {
    fputs("copy_floor: COPIES must be at least 1\n", stderr);
    return 2;
  }
  for (i = 0; i < copies; i++) {
    if (!copy_once(argv[1], argv[2])) return 1;
  }
  if (rename(argv[2], argv[1]) != 0) {
    perror("copy_floor");
    return 1;
  }
  return 0;
}
