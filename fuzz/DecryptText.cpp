// Feeds arbitrary text and pass phrases to the legacy text decryption: the
// first byte gives the length of the pass phrase, the rest is the Base64
// text. Anything that is not Base64 or not a valid cipher text must end in a
// format or cryptographic error; the input's own text must round-trip.

#include <algorithm>
#include <cstdlib>

#include "Platform/ManagedRuntime/Cryptography.h"
#include "fuzz/FrameworkFuzzText.h"
#include "managed/common-framework/Text/CryptoHelpers.h"

using namespace TallowinCommonCore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameworkFuzz::StartEngineWithFramework();
    if (size == 0)
        return 0;
    const size_t phraseLength = std::min<size_t>(data[0], size - 1);
    mrt::Ref<mrt::String> phrase = FrameworkFuzz::AsUtf8(data + 1, phraseLength);
    mrt::Ref<mrt::String> text = FrameworkFuzz::AsUtf8(data + 1 + phraseLength, size - 1 - phraseLength);
    try
    {
        CryptoHelpers::DecryptText(text, phrase);
    }
    catch (const mrt::FormatException::Throwable&)
    {
    }
    catch (const mrt::Security::Cryptography::CryptographicException::Throwable&)
    {
    }
    mrt::Ref<mrt::String> back = CryptoHelpers::DecryptText(CryptoHelpers::EncryptText(text, phrase), phrase);
    if (back->View() != text->View())
        std::abort();
    return 0;
}
