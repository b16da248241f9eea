// Fuzz target of the DXF record engine: any bytes as an ASCII or binary DXF, tokenized, then
// analysed and loaded into a record store with hatches exploded and splines decomposed; every
// record of the store is read back.

#include "outside/morrit/loader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    morrit::Tokenizer tk;
    tk.openMemory(bytes, size);
    morrit::Token t;
    while (tk.next(t) == morrit::Tokenizer::Next::Token) {
    }

    morrit::Tokenizer head;
    head.openMemory(bytes, size);
    const morrit::HeadInfo info = morrit::analyseStream(head);
    morrit::LoadInput in;
    in.options.hatchIgnoreMode = 2;
    in.options.splineDecomp = 1;
    in.options.cnvVer = 3;
    in.options.verDown = 1;
    morrit::Tokenizer body;
    body.openMemory(bytes, size);
    const morrit::LoadOutput out = morrit::loadStream(body, info, in);
    if (out.store) {
        const morrit::RecordList& ms = out.store->space1.modelSpace;
        for (size_t i = 0; i < ms.count(); ++i) {
            const morrit::Record r = ms.at(i);
            for (size_t k = 0; k < r.itemCount(); ++k) (void)r.item(k);
        }
    }
    return 0;
}
