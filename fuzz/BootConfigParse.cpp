// "boot.config" comes from the player's data folder: the bytes up to the first
// zero byte are the file's text, the rest are command-line arguments split at
// zero bytes. Half of the inputs also go through the file reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Utilities/BootConfig.h"

namespace
{
    // Checks that the key list, the value counts and the lookups of one configuration agree with
    // each other.
    void Query(const BootConfigData& data)
    {
        for (size_t k = 0; k < data.GetKeyCount(); ++k)
        {
            const char* key = data.GetKey(k);
            if (!data.HasKey(key))
                std::abort();
            const size_t count = data.GetValueCount(key);
            // The loop goes one step past the last value on purpose. With two values, indices 0
            // and 1 must give a string and index 2 null; that null is also passed to the three
            // parsers along with their defaults.
            for (size_t i = 0; i <= count; ++i)
            {
                const char* value = data.GetValue(key, i);
                if ((value == nullptr) != (i == count))
                    std::abort();
                (void)ParseBootConfigBool(value, false);
                (void)ParseBootConfigInt(value, 10);
                (void)ParseBootConfigUnsigned(value, 10);
            }
        }
        (void)BootConfigInt{&data, "max-num-loops-no-job-before-going-idle", 10}.Get();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* zero = size != 0 ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    const size_t textSize = zero ? (size_t)(zero - data) : size;
    const std::string text = size != 0 ? std::string(reinterpret_cast<const char*>(data), textSize) : std::string();

    std::vector<std::string> storage;
    if (zero != nullptr)
    {
        std::string current;
        for (size_t i = textSize + 1; i < size; ++i)
        {
            if (data[i] == 0)
            {
                storage.push_back(current);
                current.clear();
            }
            else
                current.push_back(static_cast<char>(data[i]));
        }
        // The last argument needs no closing zero byte, so it is stored after the loop. The bytes
        // a, 0, b, 0, c give the text "a" and the arguments "b" and "c"; a zero as the final byte
        // adds an empty argument.
        storage.push_back(current);
    }
    // The pointers are collected only once storage is complete, because a growing vector may move
    // its strings and leave earlier pointers dangling.
    std::vector<const char*> arguments;
    for (const std::string& s : storage)
        arguments.push_back(s.c_str());

    BootConfigData config;
    if (!config.ParseText(arguments.data(), (int)arguments.size(), text.c_str()))
        std::abort();
    Query(config);

    if (size % 2 == 0)
    {
        // mkstemp writes the chosen name over the X characters, so the path must be a writable
        // array.
        char path[] = "/tmp/vz-boot-fuzz-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0)
        {
            // The whole input, zero bytes included: the parser stops at the first.
            const bool written = size == 0 || write(fd, data, size) == (ssize_t)size;
            close(fd);
            BootConfigData fromFile;
            // After a short write the load is skipped rather than reported, and the query below
            // then runs on a configuration that was never loaded.
            if (written && !fromFile.LoadFile(arguments.data(), (int)arguments.size(), path))
                std::abort();
            Query(fromFile);
            unlink(path);
        }
    }
    return 0;
}
