/*
 * Formats and parses the text report a measuring child prints, starts a child process and collects
 * its standard output, and rewrites a module file so the platform's loader runs none of its code.
 * A report goes from FormatReport in the child, through RunProcess in the parent, to ParseReport.
 * FindInitialisation and WriteUninitialisedCopy both go through Uninitialise, which reads the
 * whole file and patches the bytes in memory. The Initialisation it returns, together with a
 * handle to the loaded copy, is what RunStaticInitialisation needs to run by hand the code the
 * loader skipped.
 */
#include "bench/ColdStart.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#ifndef _WIN32
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Declared here so posix_spawn can hand the parent's environment to the child, and initialisers
// receive it as their third argument.
extern char** environ;
#endif

namespace coldstart {

namespace {

// ParseReport accepts a report only if it opens with exactly this line and closes with exactly the
// next one.
constexpr const char* kFirstLine = "cold-start 1";
constexpr const char* kLastLine = "end";

// Stores the reason only when the caller gave somewhere to put it, and always returns false, so
// callers can write return Fail(...).
bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Only ASCII letters, digits and '_' are allowed, so a name never holds a blank, and the first
// blank in a report line separates name from time: "tree_2" passes, "a-b" and "" do not.
bool IsStepName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) return false;
    }
    return true;
}

// Binary mode keeps CR bytes as they are. Reaching the end sets eof and fail but not bad, so only
// an open or read error returns false.
bool ReadWholeFile(const std::string& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWholeFile(const std::string& file, const std::string& bytes) {
    // Written aside and renamed, so that no half-written module is ever loaded.
    const std::string aside = file + ".part";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        // The inner scope closes the stream before the rename.
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) return false;
    }
    // rename does not replace an existing file on every platform, so the old one is removed first.
    // Its failure is ignored because the file may not exist yet.
    std::remove(file.c_str());
    return std::rename(aside.c_str(), file.c_str()) == 0;
}

// Bounds are checked without computing at + sizeof(T), which could overflow. With size 10 and at
// 8, a uint32_t leaves 2 < 4 bytes and fails. memcpy allows unaligned offsets.
template <class T>
bool Get(const std::string& bytes, uint64_t at, T& value) {
    if (at > bytes.size() || bytes.size() - at < sizeof(T)) return false;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return true;
}

// No bounds check: each caller writes only where a Get of the same size has just succeeded.
template <class T>
void Put(std::string& bytes, uint64_t at, T value) {
    std::memcpy(&bytes[static_cast<size_t>(at)], &value, sizeof(T));
}

#ifdef _WIN32
// The entry point's field of the optional header (PE32 and PE32+ alike).
bool TakeOutEntryPoint(std::string& bytes, uint32_t& entryPoint, std::string* why) {
    uint32_t pe = 0, signature = 0;
    uint16_t magic = 0;
    // The offset at 0x3C points to the PE signature.
    if (bytes.compare(0, 2, "MZ") != 0 || !Get(bytes, 0x3C, pe) || !Get(bytes, pe, signature) || signature != 0x4550) {
        return Fail(why, "not a PE file");
    }
    // The optional header follows the 4-byte signature and the 20-byte file header.
    const uint64_t optional = uint64_t{pe} + 24;
    if (!Get(bytes, optional, magic) || (magic != 0x10B && magic != 0x20B) || !Get(bytes, optional + 16, entryPoint)) {
        return Fail(why, "no optional header");
    }
    // An entry point of 0 means the DLL has none, so the loader calls nothing at attach.
    Put<uint32_t>(bytes, optional + 16, 0);
    return true;
}
#else
// Empties the initialiser and finaliser arrays of the dynamic section: without initialisers
// nothing was made that a finaliser could end.
bool EmptyInitialiserArrays(std::string& bytes, uint64_t& initArray, uint64_t& initArrayBytes, std::string* why) {
    Elf64_Ehdr header;
    // The header's entry size must equal sizeof(Elf64_Phdr), because each program header is read
    // with that size.
    if (!Get(bytes, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_phentsize != sizeof(Elf64_Phdr)) {
        return Fail(why, "not a 64-bit little-endian ELF file");
    }
    // Only the first PT_DYNAMIC segment is patched; the function returns inside the loop as soon
    // as it has handled one.
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!Get(bytes, header.e_phoff + uint64_t{i} * sizeof(Elf64_Phdr), segment)) return Fail(why, "truncated program headers");
        if (segment.p_type != PT_DYNAMIC) continue;
        bool found = false;
        // The loop condition stops before a partial entry at the end of the segment.
        for (uint64_t at = segment.p_offset; at + sizeof(Elf64_Dyn) <= segment.p_offset + segment.p_filesz;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            if (!Get(bytes, at, entry)) return Fail(why, "truncated dynamic section");
            if (entry.d_tag == DT_NULL) break;
            if (entry.d_tag == DT_INIT_ARRAY) {
                initArray = entry.d_un.d_ptr;
                found = true;
            } else if (entry.d_tag == DT_INIT_ARRAYSZ || entry.d_tag == DT_FINI_ARRAYSZ) {
                if (entry.d_tag == DT_INIT_ARRAYSZ) initArrayBytes = entry.d_un.d_val;
                entry.d_un.d_val = 0;
                Put(bytes, at, entry);
            }
        }
        // Without DT_INIT_ARRAY both values become 0, and RunStaticInitialisation then calls
        // nothing.
        if (!found) initArray = initArrayBytes = 0;
        return true;
    }
    return Fail(why, "no dynamic section");
}
#endif

#ifdef _WIN32
// One argument as the C runtime splits a command line: quoted when it holds blanks or quotes,
// a quote escaped with a backslash, and backslashes doubled before a quote.
std::string Quoted(const std::string& argument) {
    // An empty argument must still be quoted as "", or it would disappear from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n+1: with one backslash, the sequence
        // backslash-quote becomes three backslashes then the quote. Backslashes elsewhere stay as
        // they are.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes are doubled so they do not escape the closing quote: the argument `C:\x
    // y\` becomes `"C:\x y\\"`.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}
#endif

}  // namespace

// A linear search that returns the first match. ParseReport rejects duplicate names, but Add does
// not.
bool Report::Find(const std::string& step, double& microseconds) const {
    for (const auto& s : steps) {
        if (s.first == step) {
            microseconds = s.second;
            return true;
        }
    }
    return false;
}

std::string FormatReport(const Report& report) {
    std::string text = std::string(kFirstLine) + "\n";
    char value[64];
    for (const auto& step : report.steps) {
        // Three decimals; a step "map" at 12.5 gives the line "map 12.500".
        std::snprintf(value, sizeof value, " %.3f\n", step.second);
        text += step.first + value;
    }
    return text + kLastLine + "\n";
}

bool ParseReport(const std::string& text, Report& out, std::string* why) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Strips the CR of CR LF line ends. getline produces no empty line after a final "\n".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (lines.empty() || lines.front() != kFirstLine) return Fail(why, "no report (first line missing)");
    Report report;
    std::set<std::string> seen;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == kLastLine) {
            // Any line after "end", even an empty one, is rejected.
            if (i + 1 != lines.size()) return Fail(why, "text after the end of the report");
            // out is assigned only here, so a failed parse leaves it unchanged.
            out = report;
            return true;
        }
        const size_t blank = line.find(' ');
        const std::string name = line.substr(0, blank);
        if (blank == std::string::npos || !IsStepName(name)) return Fail(why, "malformed line: " + line);
        const std::string number = line.substr(blank + 1);
        char* end = nullptr;
        const double value = std::strtod(number.c_str(), &end);
        // Rejects a second blank, trailing text, the inf and nan that strtod accepts, and negative
        // times. "load 12.500" gives 12.5.
        if (number.empty() || number[0] == ' ' || *end || !std::isfinite(value) || value < 0) {
            return Fail(why, "malformed time: " + line);
        }
        if (!seen.insert(name).second) return Fail(why, "step given twice: " + name);
        report.Add(name, value);
    }
    return Fail(why, "the report has no end (the child stopped part way)");
}

bool RunProcess(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
                std::string* why) {
    output.clear();
#ifdef _WIN32
    std::string command = Quoted(program);
    for (const std::string& a : arguments) command += " " + Quoted(a);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return Fail(why, "no pipe");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessA may modify the command line it is given, so it gets a writable copy.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    const BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    // The parent's write end must be closed, or ReadFile would never see the pipe end when the
    // child exits.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return Fail(why, "cannot start " + program);
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    CloseHandle(readEnd);
    // The wait comes after all output is read, so a child blocked on a full pipe cannot deadlock
    // the parent.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (status != 0) return Fail(why, program + " ended with status " + std::to_string(status));
    return true;
#else
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return Fail(why, "no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write end becomes standard output and both original descriptors are
    // closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t child = 0;
    // posix_spawn takes program as a path, with no PATH search, and returns an error number
    // instead of setting errno.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closes the parent's copy of the write end, so read returns 0 once the child has exited.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return Fail(why, "cannot start " + program + ": " + std::strerror(spawned));
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return Fail(why, program + (WIFEXITED(status) ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                                      : std::string(" was ended by a signal")));
    }
    return true;
#endif
}

namespace {
// The file on disk is never changed here. init is assigned only when parsing succeeds.
bool Uninitialise(const std::string& module, std::string& bytes, Initialisation& init, std::string* why) {
    if (!ReadWholeFile(module, bytes)) return Fail(why, "cannot read " + module);
    Initialisation found;
#ifdef _WIN32
    if (!TakeOutEntryPoint(bytes, found.entryPoint, why)) return false;
#else
    if (!EmptyInitialiserArrays(bytes, found.initArray, found.initArrayBytes, why)) return false;
#endif
    init = found;
    return true;
}
}  // namespace

bool FindInitialisation(const std::string& module, Initialisation& init, std::string* why) {
    std::string bytes;
    return Uninitialise(module, bytes, init, why);
}

bool WriteUninitialisedCopy(const std::string& module, const std::string& copy, Initialisation& init,
                            std::string* why) {
    std::string bytes;
    Initialisation found;
    if (!Uninitialise(module, bytes, found, why)) return false;
    // init is set only after the copy has been written.
    if (!WriteWholeFile(copy, bytes)) return Fail(why, "cannot write " + copy);
    init = found;
    return true;
}

bool RunStaticInitialisation(HMODULE copy, const Initialisation& init, int argc, char** argv) {
    if (!copy) return false;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    if (init.entryPoint == 0) return true;
    using Entry = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
    // The entry point is the module's base address plus the relative address taken from the file.
    const auto entry = reinterpret_cast<Entry>(reinterpret_cast<char*>(copy) + init.entryPoint);
    // The reserved argument is null, as it is for a library loaded at run time.
    return entry(reinterpret_cast<HINSTANCE>(copy), DLL_PROCESS_ATTACH, nullptr) != FALSE;
#else
    link_map* map = nullptr;
    // The link map's l_addr is the load bias added to the file's addresses.
    if (dlinfo(copy, RTLD_DI_LINKMAP, &map) != 0 || !map) return false;
    using Initialiser = void (*)(int, char**, char**);
    const auto* first = reinterpret_cast<const Initialiser*>(map->l_addr + init.initArray);
    // Calls each pointer-sized slot in order: 24 bytes run 3 initialisers, each given argc, argv
    // and environ.
    for (uint64_t i = 0; i < init.initArrayBytes / sizeof(Initialiser); ++i) first[i](argc, argv, environ);
    return true;
#endif
}

}  // namespace coldstart
