// The session client's preferences: the enciphered text stored in the
// settings (it must decipher or be refused, never crash), and the JSON it
// holds, which must read or throw, and once read must write back to JSON that
// reads and writes the same.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "sdk/server/pref/EncryptUtils.h"
#include "sdk/server/pref/RemotePref.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Korvel::Core::Pref::RemotePref;
    const std::string text(Fuzz::AsText(data, size));
    Korvel::Core::Pref::EncryptUtils::TryDecrypt(text);

    RemotePref pref;
    try {
        pref.FromJson(text);
    } catch (const std::exception&) {
        return 0;
    }
    const std::string written = pref.ToJson();
    RemotePref again;
    try {
        again.FromJson(written);
    } catch (const std::exception& e) {
        Fuzz::Fail(std::string("written preferences do not read: ") + e.what());
    }
    if (again.ToJson() != written) Fuzz::Fail("written preferences read otherwise");
    return 0;
}
