#pragma once

// Writes one seed of a fuzz target: the mode byte the target reads first,
// then the bytes. False when the file cannot be written.

#include <cstdint>
#include <cstdio>
#include <string>

inline bool WriteFuzzSeed(const std::string& dir, const std::string& name, uint8_t mode, const uint8_t* bytes, size_t length)
{
    FILE* file = std::fopen((dir + "/" + name).c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fputc(mode, file) != EOF && std::fwrite(bytes, 1, length, file) == length;
    return std::fclose(file) == 0 && written;
}
