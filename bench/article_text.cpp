// Writes the benchmark article of about BYTES bytes to standard output, so that scripts can
// feed the same text to the driver and to other programs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/article_generator.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: article_text BYTES\n", stderr);
    return 2;
  }
  const std::string text = quorvel::bench::generate_article(std::strtoull(argv[1], nullptr, 10));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
