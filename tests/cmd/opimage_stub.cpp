// Stands in for the converter program in the image placement's tests. TVAN_OPIMAGE_MODE:
//   copy  writes a line "<source>|<target>|<target's size at start, -1 when absent>" to
//         TVAN_OPIMAGE_LOG and copies TVAN_OPIMAGE_BMP to the target; exit 0
//   fail  logs the same, writes half a bitmap to the target and exits 3
//   hang  logs the same, writes its process id to TVAN_OPIMAGE_PID and sleeps two minutes

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void logCall(const char* source, const char* target) {
    struct stat st {};
    const long long size = ::stat(target, &st) == 0 ? (long long)st.st_size : -1;
    if (const char* log = std::getenv("TVAN_OPIMAGE_LOG")) {
        if (FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%s|%s|%lld\n", source, target, size);
            std::fclose(f);
        }
    }
}

bool copyFile(const char* from, const char* to, bool half) {
    FILE* in = std::fopen(from, "rb");
    if (!in) return false;
    std::fseek(in, 0, SEEK_END);
    long n = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    if (half) n /= 2;
    FILE* out = std::fopen(to, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    for (long i = 0; i < n; ++i) {
        const int c = std::fgetc(in);
        if (c == EOF) break;
        std::fputc(c, out);
    }
    std::fclose(in);
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const char* mode = std::getenv("TVAN_OPIMAGE_MODE");
    const char* bmp = std::getenv("TVAN_OPIMAGE_BMP");
    logCall(argv[1], argv[2]);
    if (!mode || std::strcmp(mode, "copy") == 0) return bmp && copyFile(bmp, argv[2], false) ? 0 : 4;
    if (std::strcmp(mode, "fail") == 0) {
        if (bmp) copyFile(bmp, argv[2], true);
        return 3;
    }
    if (std::strcmp(mode, "hang") == 0) {
        if (const char* pidFile = std::getenv("TVAN_OPIMAGE_PID")) {
            if (FILE* f = std::fopen(pidFile, "w")) {
                std::fprintf(f, "%d\n", int(::getpid()));
                std::fclose(f);
            }
        }
        ::sleep(120);
        return 0;
    }
    return 5;
}
