#include "managed/common-framework/Text/TextClasses.h"

#include "managed/common-framework/Text/CommonJson.h"
#include "managed/common-framework/Text/CountryCodes.h"
#include "managed/common-framework/Text/CryptoHelpers.h"
#include "managed/common-framework/Text/DeviceInstallId.h"
#include "managed/common-framework/Text/DevicePrefs.h"
#include "managed/common-framework/Text/EmailCheck.h"
#include "managed/common-framework/Text/SeparatedTableReader.h"
#include "managed/common-framework/Text/ShiftCipher.h"

namespace TallowinCommonCore
{
    void RegisterTextClasses(mrt::Assembly& assembly)
    {
        const char* ns = "TallowinCommonCore";
        assembly.Register<SeparatedTableReader>(ns, "SeparatedTableReader");
        assembly.Register<ShiftCipher>(ns, "ShiftCipher");
        assembly.Register<CryptoHelpers>(ns, "CryptoHelpers");
        assembly.Register<CommonJson>(ns, "CommonJson");
        assembly.Register<DevicePrefs>(ns, "DevicePrefs");
        assembly.Register<DeviceInstallId>(ns, "DeviceInstallId");
        assembly.Register<CountryCodes>(ns, "CountryCodes");
        assembly.Register<EmailCheck>(ns, "EmailCheck");
        assembly.Register<JsonToken>(ns, "JsonToken")
            .Value("None", JsonToken::None)
            .Value("CurlyOpen", JsonToken::CurlyOpen)
            .Value("CurlyClose", JsonToken::CurlyClose)
            .Value("SquaredOpen", JsonToken::SquaredOpen)
            .Value("SquaredClose", JsonToken::SquaredClose)
            .Value("Colon", JsonToken::Colon)
            .Value("Comma", JsonToken::Comma)
            .Value("String", JsonToken::String)
            .Value("Number", JsonToken::Number)
            .Value("True", JsonToken::True)
            .Value("False", JsonToken::False)
            .Value("Null", JsonToken::Null);
    }
}
