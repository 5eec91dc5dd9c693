/*
 * Reads a Windows PE file's processor and import table from disk in bounded pieces, then judges
 * from the imported DLL and function names whether a plugin fits a host's processor and C++ ABI.
 * ReadPeFile opens the file and drives one PeReader through Headers, which loads the section table
 * sorted by address. ReadImports then walks the import descriptors and their thunk arrays, turning
 * each relative virtual address into a file offset through that table. Reader, imports walk and
 * ReadPeFile share one reason string, and the first failure recorded in it is the one reported.
 * PluginAbiProblem runs ReadPeFile and then matches runtime DLL prefixes and a libc++ name marker
 * against the host's ABI.
 */
#include "host/PluginAbi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/Platform.h"

namespace host {

namespace {

// Decimal text of n, used to put the limits into refusal reasons.
std::string Str(uint64_t n) { return std::to_string(n); }

// An open file read in bounded pieces; every byte read is counted.
class PeReader {
public:
    // counts and why are kept as references for the reader's whole life, so both must outlive it;
    // ReadPeFile passes objects from its own frame.
    PeReader(FILE* file, PeReadCounts& counts, std::string& why) : file_(file), counts_(counts), why_(why) {}

    // Keeps only the first reason, so a general failure returned further up the call chain cannot
    // replace the specific one found first. It always returns false, so callers can write return
    // Fail(...).
    bool Fail(const std::string& why) {
        if (why_.empty()) why_ = why;
        return false;
    }

    // The requested size is charged before the read, so a failed or short read still counts in
    // full: bytesRead is what was asked for, not what arrived.
    bool ReadAt(uint64_t offset, void* out, size_t size) {
        counts_.bytesRead += size;
        return platform::ReadFileAt(file_, offset, out, size);
    }
    // Reads a whole object of type T as raw bytes in host byte order; ReadImports uses it for the
    // 20-byte import descriptor read as five uint32_t.
    template <class T>
    bool ReadAt(uint64_t offset, T& out) {
        return ReadAt(offset, &out, sizeof(T));
    }

    // The DOS, COFF and optional headers and the section table.
    bool Headers(uint32_t& importRva, bool& wide, uint16_t& machine) {
        // The 64-byte DOS header: "MZ" at 0 and the PE header's file offset at 0x3C.
        unsigned char dos[64];
        if (!ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') {
            return Fail("it is no Windows module (it does not start with a DOS header)");
        }
        uint32_t pe;
        // PE fields are little-endian; each memcpy here copies them in host byte order.
        std::memcpy(&pe, dos + 0x3C, 4);
        // The 4-byte "PE\0\0" signature followed by the 20-byte COFF header. Counted from the
        // signature, Machine is at 4, NumberOfSections at 6 and SizeOfOptionalHeader at 20.
        unsigned char coff[24];
        if (!ReadAt(pe, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0) {
            return Fail("it is no Windows module (no PE header where its DOS header points)");
        }
        uint16_t sections, optionalSize;
        std::memcpy(&machine, coff + 4, 2);
        std::memcpy(&sections, coff + 6, 2);
        std::memcpy(&optionalSize, coff + 20, 2);
        // optionalSize is at most 65535, so this allocation stays bounded whatever the file
        // declares.
        std::vector<unsigned char> optional(optionalSize);
        // The optional header must hold at least its 2-byte magic. It starts 24 bytes past the PE
        // offset, and the sum is done in 64 bits so a PE offset near 4 GiB cannot wrap.
        if (optionalSize < 2 || !ReadAt(uint64_t{pe} + 24, optional.data(), optional.size())) {
            return Fail("its optional header is cut");
        }
        // Magic 0x10B is PE32 and 0x20B is PE32+; any other value is refused.
        const uint16_t magic = static_cast<uint16_t>(optional[0] | optional[1] << 8);
        wide = magic == 0x20B;
        if (!wide && magic != 0x10B) return Fail("its optional header is neither PE32 nor PE32+");
        // NumberOfRvaAndSizes lies at 92 (PE32) or 108 (PE32+), and the 8-byte data directories
        // follow it. The import directory is the second one, so its RVA lies at directories + 8.
        // It is used only when the count is at least 2 and the header is long enough to hold it.
        const size_t countAt = wide ? 108 : 92, directories = wide ? 112 : 96;
        uint32_t count = 0;
        // Reset first, so a header too short to hold the directory leaves 0, which ReadImports
        // takes as "imports nothing".
        importRva = 0;
        if (optional.size() >= countAt + 4) std::memcpy(&count, &optional[countAt], 4);
        // Without an import directory in the header the module imports nothing.
        if (count >= 2 && optional.size() >= directories + 12) std::memcpy(&importRva, &optional[directories + 8], 4);

        // Each entry is 40 bytes, and with at most 65535 sections the table is at most 2,621,400
        // bytes. It starts right after the optional header at its declared size, whichever magic
        // the header has.
        std::vector<unsigned char> table(size_t{sections} * 40);
        if (!ReadAt(uint64_t{pe} + 24 + optionalSize, table.data(), table.size())) {
            return Fail("its section table is cut");
        }
        // Within each 40-byte entry: VirtualSize at 8, VirtualAddress at 12, SizeOfRawData at 16
        // and PointerToRawData at 20.
        sections_.resize(sections);
        for (size_t i = 0; i < sections; ++i) {
            Section& s = sections_[i];
            std::memcpy(&s.virtualSize, &table[i * 40 + 8], 4);
            std::memcpy(&s.address, &table[i * 40 + 12], 4);
            std::memcpy(&s.rawSize, &table[i * 40 + 16], 4);
            std::memcpy(&s.rawOffset, &table[i * 40 + 20], 4);
        }
        // Placed by address: a look-up halves the table at each step.
        std::stable_sort(sections_.begin(), sections_.end(),
                         [](const Section& a, const Section& b) { return a.address < b.address; });
        return true;
    }

    // The file offset of rva and how many bytes of its section's raw data follow it.
    bool Offset(uint32_t rva, uint64_t& at, uint32_t& left) {
        // Upper-bound binary search: lo ends as the number of sections whose address is at most
        // rva. For example, with addresses 0x1000, 0x2000, 0x3000 and rva 0x2400, lo ends at 2, so
        // the section at 0x2000 is used.
        size_t lo = 0, hi = sections_.size();  // the last section starting at or below rva
        while (lo < hi) {
            ++counts_.sectionSteps;
            const size_t mid = lo + (hi - lo) / 2;
            if (sections_[mid].address <= rva) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        // rva lies below every section, or there are no sections.
        if (lo == 0) return false;
        const Section& s = sections_[lo - 1];
        const uint32_t into = rva - s.address;
        // Only offsets backed by the section's raw data in the file are accepted, so on success
        // left is at least 1.
        if (into >= s.rawSize || into >= std::max(s.virtualSize, s.rawSize)) return false;
        // Computed in 64 bits. The offset may still lie past the end of the file; that surfaces
        // later as a failed read.
        at = uint64_t{s.rawOffset} + into;
        left = s.rawSize - into;
        return true;
    }

    // A zero-terminated name at rva, charged to the budget of name bytes.
    bool Name(uint32_t rva, std::string& out, size_t& budget) {
        uint64_t at;
        uint32_t left;
        if (!Offset(rva, at, left)) return Fail("a name it imports lies outside the file's sections");
        out.clear();
        char piece[256];
        // The first piece asks for 32 bytes and later pieces for 256. Each request is clipped to
        // the raw bytes left in the section and to the room left under kMaxName.
        for (size_t size = 32;; size = sizeof piece) {  // most names fit the first piece
            const size_t want = std::min<size_t>({size, left, kMaxName - out.size()});
            // want is 0 either because the section ran out or because the name already holds
            // kMaxName characters. A 4095-character name followed by its zero fits, since a
            // request of 1 still finds the zero.
            if (want == 0) return Fail(out.size() >= kMaxName - 1 ? "an imported name is longer than " + Str(kMaxName - 1) +
                                                                        " characters"
                                                                  : "a name it imports runs past its section");
            // The file may end inside the last piece: read what is there.
            size_t got = want;
            while (got > 0 && !ReadAt(at, piece, got)) got = got > 16 ? got / 2 : got - 1;
            // The retry loop above halves the request while it is above 16, then steps down by
            // one. For example, with 5 bytes left at the file's end, 32 goes 16, 15, …, 5 and
            // succeeds. A result of 0 means not even one byte was left.
            if (got == 0) return Fail("a name it imports runs past the end of the file");
            // The terminator is looked for only among the bytes actually read.
            const char* end = static_cast<const char*>(std::memchr(piece, '\0', got));
            const size_t length = end ? static_cast<size_t>(end - piece) : got;
            // The budget is shared by every DLL and function name in the file, and a piece that
            // does not fit refuses the whole file.
            if (length + 1 > budget) {
                return Fail("the names it imports exceed " + Str(kMaxNameBytes >> 20) + " MiB");
            }
            budget -= end ? length + 1 : length;
            out.append(piece, length);
            if (end) return true;
            // got is at most want, which is at most left, so left never wraps.
            at += got;
            left -= static_cast<uint32_t>(got);
        }
    }

private:
    // Sizes, address and raw offset as the section table gives them.
    struct Section {
        uint32_t virtualSize = 0, address = 0, rawSize = 0, rawOffset = 0;
    };
    FILE* file_;
    PeReadCounts& counts_;
    std::string& why_;
    std::vector<Section> sections_;
};

// Reads descriptors 20 bytes apart until one whose lookup, name and thunk RVAs are all zero, and
// appends one PeImport per DLL. It relies on Headers having succeeded, since Offset needs the
// sorted sections.
bool ReadImports(PeReader& reader, bool wide, uint32_t importRva, std::vector<PeImport>& imports) {
    if (importRva == 0) return true;  // imports nothing
    uint64_t at;
    uint32_t left;
    if (!reader.Offset(importRva, at, left)) return reader.Fail("its import directory lies outside the file's sections");
    // names counts functions across all DLLs, and budget is the name-byte allowance shared by all
    // of them.
    size_t names = 0, budget = kMaxNameBytes;
    for (size_t d = 0;; ++d, at += 20) {
        uint32_t descriptor[5];
        if (!reader.ReadAt(at, descriptor)) return reader.Fail("its import directory runs past the end of the file");
        // Descriptor fields: the lookup table RVA at index 0, the DLL name RVA at 3 and the
        // address table RVA at 4.
        const uint32_t lookup = descriptor[0], nameRva = descriptor[3], thunks = descriptor[4];
        if (lookup == 0 && nameRva == 0 && thunks == 0) return true;
        // The test comes after the terminator check, so exactly kMaxImportedDlls descriptors
        // followed by a terminator are accepted.
        if (d == kMaxImportedDlls) return reader.Fail("it imports from more than " + Str(kMaxImportedDlls) + " DLLs");
        PeImport entry;
        if (!reader.Name(nameRva, entry.dll, budget)) return false;
        // Lower-cased so that PluginAbiProblem's prefix tests match names in any case.
        for (char& c : entry.dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        uint64_t thunk;
        uint32_t thunkLeft;
        // The lookup table is used when present; otherwise the address table's entries are read as
        // stored in the file.
        if (!reader.Offset(lookup ? lookup : thunks, thunk, thunkLeft)) {
            return reader.Fail("the functions it imports from " + entry.dll + " lie outside the file's sections");
        }
        // Entries are 8 bytes wide in PE32+ and 4 in PE32, and the top bit marks an import by
        // ordinal.
        const size_t step = wide ? 8 : 4;
        const uint64_t byOrdinal = wide ? (uint64_t{1} << 63) : (uint64_t{1} << 31);
        for (;; thunk += step) {
            // value is zeroed first, so a 4-byte read fills only its low half on a little-endian
            // host and leaves the rest zero.
            uint64_t value = 0;
            if (!reader.ReadAt(thunk, &value, step)) {
                return reader.Fail("the functions it imports from " + entry.dll + " run past the end of the file");
            }
            if (value == 0) break;
            // The counter is incremented before the comparison, so the file fails at its 65537th
            // function across all DLLs.
            if (++names > kMaxImportedNames) {
                return reader.Fail("it imports more than " + Str(kMaxImportedNames) + " functions");
            }
            std::string name;
            if (value & byOrdinal) {
                // The ordinal is the low 16 bits: 0x80000005 gives "#5".
                name = "#" + Str(value & 0xFFFF);
            } else if (!reader.Name(static_cast<uint32_t>(value) + 2, name, budget)) {  // past the hint
                return false;
            }
            entry.names.push_back(std::move(name));
        }
        imports.push_back(std::move(entry));
    }
}

// rfind starting at position 0 can only match at the very start, so this is true exactly when s
// begins with prefix.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// "a 32-bit x86", "a 64-bit x86-64", "a machine 0x01C4"'s.
std::string MachineName(uint16_t machine) {
    // An unlisted machine is shown in four-digit hex: 0x1C4 gives "a machine 0x01C4".
    switch (machine) {
        case kMachineX86:
            return "a 32-bit x86";
        case kMachineX64:
            return "a 64-bit x86-64";
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", machine);
            return std::string("a machine 0x") + hex;
        }
    }
}

}  // namespace

// out is reset first, so a failure never leaves data from an earlier file; a local tally is used
// when no counts are given.
bool ReadPeFile(const std::string& file, PeFile& out, std::string* why, PeReadCounts* counts) {
    out = PeFile();
    std::string reason;
    PeReadCounts local;
    PeReadCounts& tally = counts ? *counts : local;
    // Files that are not regular (directories, FIFOs and the like) are refused before anything is
    // read.
    FILE* in = platform::OpenRegularFile(file.c_str());
    if (!in) {
        if (why) *why = "it cannot be read as a file";
        return false;
    }
    PeReader reader(in, tally, reason);
    uint32_t importRva = 0;
    bool wide = false;
    // The && means imports are read only after the headers succeed. out.machine is filled by
    // Headers even when a later step fails.
    const bool ok = reader.Headers(importRva, wide, out.machine) && ReadImports(reader, wide, importRva, out.imports);
    std::fclose(in);
    if (!ok) {
        // A partial import list is discarded and its memory released. why is written only on
        // failure.
        out.imports.clear();
        out.imports.shrink_to_fit();
        if (why) *why = reason;
    }
    return ok;
}

// On failure imports receives the empty list that ReadPeFile left behind.
bool ReadPeImports(const std::string& file, std::vector<PeImport>& imports) {
    PeFile pe;
    const bool ok = ReadPeFile(file, pe);
    imports = std::move(pe.imports);
    return ok;
}

std::string PluginAbiProblem(const std::string& file, WindowsAbi abi, uint16_t machine) {
    // The bare file name after the last slash or backslash; when there is none, npos + 1 wraps to
    // 0 and the whole string is kept.
    const std::string plugin = file.substr(file.find_last_of("/\\") + 1);
    PeFile pe;
    std::string why;
    if (!ReadPeFile(file, pe, &why)) return plugin + " cannot be checked: " + why;
    // A processor mismatch is reported on its own; the ABI tests below run only for the host's
    // processor.
    if (pe.machine != machine) {
        return plugin + " is " + MachineName(pe.machine) + " module; this host is " + MachineName(machine) +
               " process: use the plugin built for it";
    }
    // For the message, only the first DLL of each runtime family and the first name carrying the
    // libc++ marker are kept.
    bool gnu = false, microsoft = false, libcxx = false;
    std::string gnuDll, microsoftDll, libcxxName, libcxxDll;
    for (const PeImport& i : pe.imports) {
        // The C++ runtime tells the C++ ABI; the C runtime (msvcrt, ucrtbase, api-ms-win-crt-*)
        // serves either.
        if (StartsWith(i.dll, "libstdc++") || StartsWith(i.dll, "libgcc_s")) {
            if (!gnu) gnuDll = i.dll;
            gnu = true;
        }
        if (StartsWith(i.dll, "vcruntime140") || StartsWith(i.dll, "msvcp140")) {
            if (!microsoft) microsoftDll = i.dll;
            microsoft = true;
        }
        // libc++ puts its types in std::__1, which Microsoft's decoration spells "@__1@std@@":
        // a module that takes a function with a standard type from another module (the core
        // library's WriteLog(const std::string&), say) names it.
        for (size_t n = 0; n < i.names.size() && !libcxx; ++n) {
            if (i.names[n].find("@__1@std@@") != std::string::npos) {
                libcxx = true;
                libcxxName = i.names[n];
                libcxxDll = i.dll;
            }
        }
    }
    // A Microsoft host reports a GNU runtime before a libc++ marker. A MinGW host refuses only
    // Microsoft's C++ runtime DLLs.
    if (abi == WindowsAbi::Microsoft) {
        if (gnu) {
            return plugin + " was built with MinGW (GCC's C++ ABI, imports " + gnuDll +
                   "); this host uses Microsoft's C++ ABI and standard library: build the plugin with the "
                   "Microsoft-ABI SDK";
        }
        if (libcxx) {
            return plugin + " was built against libc++ (imports " + libcxxName + " from " + libcxxDll +
                   "); this host's modules use Microsoft's standard library, whose standard types differ";
        }
    } else if (microsoft) {
        return plugin + " was built in Microsoft's C++ ABI (imports " + microsoftDll +
               "); this host is MinGW's (GCC's C++ ABI, libstdc++-6.dll): build the plugin with the MinGW SDK";
    }
    // Empty means nothing in the imports points to a mismatch; it does not prove a match.
    return std::string();
}

}  // namespace host
