// tvgfilt-extract FILE: prints the searchable text of a native drawing or symbol file as
// UTF-8, as desktop indexers expect of an external text filter. Exit status 0 with text, 1
// when the file holds none, 2 when it cannot be read.

#include "searchfilter/tvg_filter.h"

#include <QString>

#include <cstdio>
#include <vector>

using namespace tvgfilt;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tvgfilt-extract FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    IClassFactory* cf = nullptr;
    if (DllGetClassObject(CLSID_TvgFilter, IID_IClassFactory, reinterpret_cast<void**>(&cf)) != S_OK) return 2;
    IPersistFile* persist = nullptr;
    const HRESULT made = cf->CreateInstance(nullptr, IID_IPersistFile, reinterpret_cast<void**>(&persist));
    cf->Release();
    if (made != S_OK) return 2;
    IFilter* filter = nullptr;
    int status = 2;
    if (persist->QueryInterface(IID_IFilter, reinterpret_cast<void**>(&filter)) == S_OK) {
        ULONG flags = 0;
        STAT_CHUNK chunk{};
        HRESULT hr = persist->Load(reinterpret_cast<const WCHAR*>(path.utf16()), 0);
        if (hr == S_OK) hr = filter->Init(0, 0, nullptr, &flags);
        if (hr == S_OK) hr = filter->GetChunk(&chunk);
        if (hr == S_OK) {
            std::vector<WCHAR> text;
            WCHAR buf[4096];
            for (;;) {
                ULONG n = ULONG(std::size(buf));
                hr = filter->GetText(&n, buf);
                text.insert(text.end(), buf, buf + n);
                if (hr != S_OK) break;
            }
            if (!text.empty() && text.back() == 0) text.pop_back();
            const QByteArray utf8 = QString::fromUtf16(text.data(), qsizetype(text.size())).toUtf8();
            std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
            status = std::fflush(stdout) == 0 ? 0 : 2;
        } else {
            status = hr == FILTER_E_END_OF_CHUNKS ? 1 : 2;
        }
        filter->Release();
    }
    persist->Release();
    return status;
}
