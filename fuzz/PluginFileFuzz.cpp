// A plugin file as the host checks it before loading it. The input is a patch over a small valid
// image, so that the search starts from a file the reader accepts (an empty input is that image):
// each 3 bytes XOR the byte at a 16-bit offset with the third; a last single byte cuts the image
// to that many 256ths of it, a last pair is appended.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/PluginAbi.h"
#include "tests/PeImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string sample = [] {
        peimage::PeSpec spec = peimage::Imports({{"KERNEL32.dll", {"Sleep", "GetLastError"}},
                                                 {"libstdc++-6.dll", {"_ZdlPv", "_Znwy"}},
                                                 {"msvcp140.dll", {"?__ExceptionPtrCreate@@YAXPEAX@Z"}}});
        spec.sections = 3;
        return peimage::PeImage(spec);
    }();
    if (size > 3 << 12) return 0;
    std::string image = sample;
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const size_t at = (data[i] | data[i + 1] << 8) % image.size();
        image[at] = static_cast<char>(image[at] ^ data[i + 2]);
    }
    if (size - i == 1) image.resize(image.size() * data[i] / 256);
    if (size - i == 2) image.append(reinterpret_cast<const char*>(data + i), 2);
    static const std::string file =
        (std::filesystem::temp_directory_path() / ("fuzz_plugin_file_" + std::to_string(::getpid()) + ".dll")).string();
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return 0;
    const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
    std::fclose(out);
    if (!written) return 0;
    host::PeFile pe;
    std::string why;
    host::PeReadCounts counts;
    // Read, or refused with a reason: never both, never neither.
    if (host::ReadPeFile(file, pe, &why, &counts) != why.empty()) std::abort();
    host::PluginAbiProblem(file, host::WindowsAbi::Microsoft, host::kMachineX64);
    return 0;
}
