// Checks the records that cross the module boundary field by field (each field's place and size,
// in the order the module and the host share) in Microsoft's C++ ABI on 32-bit x86 (the game
// client's process) and on x86-64, against the table below:
//   record_layout_check X86_DUMP X64_DUMP [--print]
// The dumps are clang's -fdump-record-layouts of tests/layout/SharedClasses.cpp for
// i686-pc-windows-msvc and x86_64-pc-windows-msvc. A field's size is its type's: a pointer's, a
// number's, or the laid-out size of the record it is. --print writes the tables as found.
// Exit status 1 on any difference.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Field {
    const char* member;  // the dump's text: type and name, or "(X vftable pointer)", "T (base)"
    int offset86, size86, offset64, size64;
};
struct Record {
    const char* dumpName;
    int size86, size64;
    std::vector<Field> fields;
};

// Field offsets and sizes: x86, then x86-64.
const std::vector<Record> kRecords = {
    {"struct _GUID", 16, 16,
     {{"unsigned long Data1", 0, 4, 0, 4}, {"unsigned short Data2", 4, 2, 4, 2}, {"unsigned short Data3", 6, 2, 6, 2},
      {"unsigned char[8] Data4", 8, 8, 8, 8}}},
    {"struct NetMsgHead", 6, 6, {{"uint16_t ModuleID", 0, 2, 0, 2}, {"uint16_t MsgID", 2, 2, 2, 2}, {"uint16_t Length", 4, 2, 4, 2}}},
    {"struct NetMsgChunk", 4, 4, {{"uint16_t ChunkID", 0, 2, 0, 2}, {"uint16_t ChunkSize", 2, 2, 2, 2}}},
    {"class NetMsg", 20, 40,
     {{"zor::TCPBuffer * buffer_", 0, 4, 0, 8}, {"uint8_t * message_", 4, 4, 8, 8}, {"NetMsgHead * header_", 8, 4, 16, 8},
      {"ChunkEntry * chunks_", 12, 4, 24, 8}, {"int32_t chunkCount_", 16, 4, 32, 4}}},
    // The chunk table in the buffer's first 1024 bytes: 256 addresses on x86, 256 offsets on x86-64.
    {"struct layout::ChunkTable", 1024, 1024, {{"class NetMsg::ChunkEntry[256] entries", 0, 1024, 0, 1024}}},
    {"struct _DailyActivityKey", 8, 8, {{"int Type", 0, 4, 0, 4}, {"int CompleteNum", 4, 4, 4, 4}}},
    {"struct _ActivityReward", 32, 56,
     {{"int ActivityValue", 0, 4, 0, 4}, {"int RewardMoney", 4, 4, 4, 4}, {"int RewardBindMoney", 8, 4, 8, 4},
      {"class zor::vector<long long> RewardItemList", 12, 16, 16, 32}, {"int RewardItemNum", 28, 4, 48, 4}}},
    {"struct _SignInItemReward", 24, 24,
     {{"int RewardType", 0, 4, 0, 4}, {"int RewardValue", 4, 4, 4, 4}, {"long long RewardItemTemplateID", 8, 8, 8, 8},
      {"int RewardItemNum", 16, 4, 16, 4}}},
    {"struct _SignInReward", 20, 40,
     {{"int SignInNum", 0, 4, 0, 4}, {"class zor::vector<struct _SignInItemReward> ItemRewardList", 4, 16, 8, 32}}},
    {"class zor::vector<long long>", 16, 32,
     {{"(vector vftable pointer)", 0, 4, 0, 8}, {"class std::vector<long long> (base)", 4, 12, 8, 24}}},
    {"class zor::vector<struct _SignInItemReward>", 16, 32,
     {{"(vector vftable pointer)", 0, 4, 0, 8}, {"class std::vector<struct _SignInItemReward> (base)", 4, 12, 8, 24}}},
    // The standard library's string (Microsoft's: a 16-byte buffer or a pointer, the size, the
    // capacity), zor::String over it, and the vector inside zor::vector: what crosses between
    // modules by value and by reference.
    {"class std::basic_string<char>", 24, 32,
     {{"class std::_Compressed_pair<class std::allocator<char>, class std::_String_val<struct std::_Simple_types<char> "
       ">, true> _Mypair",
       0, 24, 0, 32}}},
    {"class std::_String_val<struct std::_Simple_types<char> >", 24, 32,
     {{"struct std::_Container_base0 (base) (empty)", 0, 0, 0, 0},
      {"union std::_String_val<struct std::_Simple_types<char> >::_Bxty _Bx", 0, 16, 0, 16},
      {"size_type _Mysize", 16, 4, 16, 8}, {"size_type _Myres", 20, 4, 24, 8}}},
    {"class zor::String", 24, 32, {{"class std::basic_string<char> (base)", 0, 24, 0, 32}}},
    {"class std::vector<long long>", 12, 24,
     {{"class std::_Compressed_pair<class std::allocator<long long>, class std::_Vector_val<struct "
       "std::_Simple_types<long long> >, true> _Mypair",
       0, 12, 0, 24}}},
    {"class std::_Vector_val<struct std::_Simple_types<long long> >", 12, 24,
     {{"struct std::_Container_base0 (base) (empty)", 0, 0, 0, 0}, {"pointer _Myfirst", 0, 4, 0, 8},
      {"pointer _Mylast", 4, 4, 8, 8}, {"pointer _Myend", 8, 4, 16, 8}}},
    // The container frame: the entity base (table pointer, reference count), then parent,
    // children, lock (a recursive mutex of the standard library), prepared, active, name.
    {"class IPluginContainer", 100, 168,
     {{"class IEntityObject (primary base)", 0, 8, 0, 16}, {"IPluginContainer * parent_", 8, 4, 16, 8},
      {"class std::vector<struct IPluginContainer::ChildEntry> children_", 12, 12, 24, 24},
      {"class zor::ThreadLock lock_", 24, 48, 48, 80}, {"_Bool prepared_", 72, 1, 128, 1}, {"_Bool active_", 73, 1, 129, 1},
      {"class zor::String name_", 76, 24, 136, 32}}},
};

struct Laid {
    int size = -1;
    std::vector<std::pair<int, std::string>> members;  // the record's own: offset and text
};
using Dump = std::map<std::string, Laid>;

// "*** Dumping AST Record Layout", then "OFFSET | text" lines indented two blanks a level, up to
// "| [sizeof=N, ...". The first dump of a record is kept.
Dump ReadDump(const char* path) {
    Dump dump;
    std::ifstream in(path);
    std::string line, current;
    Laid laid;
    bool inside = false;
    const std::regex member(R"(^\s*(\d+)(?::\d+-\d+)? \| ( *)(.*?)\s*$)");
    const std::regex size(R"(^\s*\| \[sizeof=(\d+))");
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.compare(0, 29, "*** Dumping AST Record Layout") == 0) {
            inside = true;
            current.clear();
            laid = Laid();
            continue;
        }
        if (!inside) continue;
        if (std::regex_match(line, m, member)) {
            const size_t depth = m[2].length() / 2;
            if (current.empty() && depth == 0) {
                current = m[3];
            } else if (depth == 1) {
                laid.members.emplace_back(std::stoi(m[1]), m[3]);
            }
        } else if (std::regex_search(line, m, size) && !current.empty()) {
            laid.size = std::stoi(m[1]);
            dump.emplace(current, laid);
            inside = false;
        }
    }
    return dump;
}

// The size of a member's type: a pointer, a number, an array of them, or a record laid out in
// the dump; -1 when unknown.
int SizeOf(std::string member, const Dump& dump, int pointer) {
    if (member.find("vftable pointer)") != std::string::npos) return pointer;
    if (member.find(" (empty)") != std::string::npos) return 0;  // an empty base takes no room
    for (const char* base : {" (primary base)", " (base)"}) {
        const size_t at = member.find(base);
        if (at != std::string::npos) member = member.substr(0, at) + " base";  // the name stands last
    }
    std::string type = member.substr(0, member.rfind(' '));
    if (!type.empty() && type.back() == '*') return pointer;
    if (type == "pointer" || type == "size_type") return pointer;  // the standard library's member types
    int count = 1;
    const size_t bracket = type.find('[');
    if (bracket != std::string::npos) {
        count = std::stoi(type.substr(bracket + 1));
        type = type.substr(0, bracket);
    }
    static const std::map<std::string, int> numbers = {
        {"unsigned long", 4}, {"unsigned short", 2}, {"unsigned char", 1}, {"uint8_t", 1}, {"uint16_t", 2},
        {"int", 4}, {"int32_t", 4}, {"unsigned int", 4}, {"long long", 8}, {"_Bool", 1}};
    auto number = numbers.find(type);
    if (number != numbers.end()) return count * number->second;
    if (type == "class NetMsg::ChunkEntry") return count * 4;  // an address on x86, a 32-bit offset on x86-64
    for (const std::string& name : {type, "class " + type, "struct " + type}) {
        auto record = dump.find(name);
        if (record != dump.end()) return count * record->second.size;
    }
    return -1;
}

int Check(const char* abi, const Dump& dump, bool x86, bool print) {
    int differences = 0;
    const int pointer = x86 ? 4 : 8;
    for (const Record& record : kRecords) {
        auto found = dump.find(record.dumpName);
        if (found == dump.end()) {
            std::printf("%s: %s: not laid out in the dump\n", abi, record.dumpName);
            ++differences;
            continue;
        }
        const Laid& laid = found->second;
        const int size = x86 ? record.size86 : record.size64;
        if (laid.size != size) {
            std::printf("%s: %s: %d bytes, expected %d\n", abi, record.dumpName, laid.size, size);
            ++differences;
        }
        if (print) std::printf("%s: %s, %d bytes:", abi, record.dumpName, laid.size);
        for (size_t i = 0; i < record.fields.size() || i < laid.members.size(); ++i) {
            if (i >= laid.members.size()) {
                std::printf("%s: %s: no field %zu (%s)\n", abi, record.dumpName, i, record.fields[i].member);
                ++differences;
                continue;
            }
            const auto& member = laid.members[i];
            const int memberSize = SizeOf(member.second, dump, pointer);
            if (print) std::printf(" [%s at %d, %d]", member.second.c_str(), member.first, memberSize);
            if (i >= record.fields.size()) {
                std::printf("%s: %s: field %zu (%s) is not in the shared layout\n", abi, record.dumpName, i,
                            member.second.c_str());
                ++differences;
                continue;
            }
            const Field& want = record.fields[i];
            const int offset = x86 ? want.offset86 : want.offset64, wantSize = x86 ? want.size86 : want.size64;
            if (member.second != want.member || member.first != offset || memberSize != wantSize) {
                std::printf("%s: %s field %zu: expected %s at %d (%d bytes), found %s at %d (%d bytes)\n", abi,
                            record.dumpName, i, want.member, offset, wantSize, member.second.c_str(), member.first,
                            memberSize);
                ++differences;
            }
        }
        if (print) std::printf("\n");
    }
    return differences;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--print") != 0)) {
        std::fprintf(stderr, "usage: record_layout_check X86_DUMP X64_DUMP [--print]\n");
        return 2;
    }
    const bool print = argc == 4;
    int differences = Check("x86", ReadDump(argv[1]), true, print);
    differences += Check("x86-64", ReadDump(argv[2]), false, print);
    if (differences == 0) std::printf("every field of %zu records in its place on x86 and x86-64\n", kRecords.size());
    return differences == 0 ? 0 : 1;
}
