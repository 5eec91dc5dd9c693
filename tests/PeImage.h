// PE images built in memory for tests and fuzzing: no binary file in the repository.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/PluginAbi.h"

namespace peimage {

// A PE image as a linker writes it: headers, then `sections` sections of which the one at the
// lowest address holds the import table (listed first in the section table, or last). Each
// import lists its names; "#N" imports ordinal N; "*N" stands for N lookup entries that all point
// at the one name after it ("*1000000", "f").
struct PeSpec {
    uint16_t machine = host::kMachineX64;
    bool wide = true;
    uint32_t sections = 1;
    bool importSectionLast = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> imports;
};

inline void Put(std::string& image, size_t at, const void* data, size_t size) {
    if (image.size() < at + size) image.resize(at + size);
    std::memcpy(&image[at], data, size);
}
template <class T>
inline void Put(std::string& image, size_t at, T value) {
    Put(image, at, &value, sizeof value);
}

inline std::string PeImage(const PeSpec& spec) {
    const size_t pe = 0x40, optional = pe + 24, optionalSize = spec.wide ? 240 : 224;
    const size_t table = optional + optionalSize;
    const size_t dataAt = (table + size_t{spec.sections} * 40 + 0x1FF) & ~size_t{0x1FF};
    std::string image(dataAt, '\0');
    Put(image, 0, "MZ", 2);
    Put<uint32_t>(image, 0x3C, pe);
    Put(image, pe, "PE\0\0", 4);
    Put<uint16_t>(image, pe + 4, spec.machine);
    Put<uint16_t>(image, pe + 6, static_cast<uint16_t>(spec.sections));
    Put<uint16_t>(image, pe + 20, static_cast<uint16_t>(optionalSize));
    Put<uint16_t>(image, optional, spec.wide ? 0x20B : 0x10B);
    Put<uint32_t>(image, optional + (spec.wide ? 108 : 92), 16);

    const uint32_t base = 0x1000;  // the first section's address
    const size_t entry = spec.wide ? 8 : 4;
    std::string data((spec.imports.size() + 1) * 20, '\0');
    auto rva = [&]() { return static_cast<uint32_t>(base + data.size()); };
    for (size_t i = 0; i < spec.imports.size(); ++i) {
        std::vector<uint32_t> hints;
        const auto& names = spec.imports[i].second;
        for (size_t n = 0; n < names.size(); ++n) {
            size_t repeat = 1;
            std::string name = names[n];
            if (name[0] == '*') {
                repeat = std::stoul(name.substr(1));
                name = names[++n];
            }
            if (name[0] == '#') {
                hints.insert(hints.end(), repeat, 0x80000000u | static_cast<uint32_t>(std::stoul(name.substr(1))));
                continue;
            }
            const uint32_t at = rva();
            data += std::string(2, '\0') + name + '\0';
            hints.insert(hints.end(), repeat, at);
        }
        while (data.size() % 8) data += '\0';
        const uint32_t lookup = rva();
        for (uint32_t h : hints) {
            // By ordinal: the top bit of the entry, bit 31 or bit 63.
            const uint64_t value = (h & 0x80000000u) && spec.wide ? (uint64_t{1} << 63) | (h & 0xFFFF) : h;
            data += std::string(reinterpret_cast<const char*>(&value), entry);
        }
        data += std::string(entry, '\0');
        const uint32_t name = rva();
        data += spec.imports[i].first + '\0';
        std::memcpy(&data[i * 20], &lookup, 4);
        std::memcpy(&data[i * 20 + 12], &name, 4);
        std::memcpy(&data[i * 20 + 16], &lookup, 4);
    }
    const size_t directories = optional + (spec.wide ? 112 : 96);
    Put<uint32_t>(image, directories + 8, base);
    Put<uint32_t>(image, directories + 12, static_cast<uint32_t>((spec.imports.size() + 1) * 20));
    for (uint32_t s = 0; s < spec.sections; ++s) {
        const uint32_t slot = spec.importSectionLast ? (s + spec.sections - 1) % spec.sections : s;
        const size_t at = table + size_t{slot} * 40;
        Put(image, at, s == 0 ? ".idata" : ".other", 6);
        const uint32_t size = s == 0 ? static_cast<uint32_t>(data.size()) : 0x200;
        const uint32_t address = s == 0 ? base : static_cast<uint32_t>(base + data.size() + 0x1000 * s);
        Put<uint32_t>(image, at + 8, size);
        Put<uint32_t>(image, at + 12, address);
        Put<uint32_t>(image, at + 16, size);
        Put<uint32_t>(image, at + 20, s == 0 ? static_cast<uint32_t>(dataAt) : 0);
    }
    return image + data;
}

inline PeSpec Imports(std::vector<std::pair<std::string, std::vector<std::string>>> imports) {
    PeSpec spec;
    spec.imports = std::move(imports);
    return spec;
}

}  // namespace peimage
