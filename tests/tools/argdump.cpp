// Writes each argument after the first on its own line into the file the first names, so that
// a test can see exactly what a started program was given. Exit code 2 on a write failure.

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 2;
    for (int i = 2; i < argc; ++i)
        if (std::fputs(argv[i], out) < 0 || std::fputc('\n', out) == EOF) {
            std::fclose(out);
            return 2;
        }
    return std::fclose(out) == 0 ? 0 : 2;
}
