/*
 * Stands in for the game server behind the daily activity module. It takes the frames the module
 * sends, parses each request and checks it against its own copy of the rules and the role's
 * values. It then either refuses the request in the transcript or grants it by writing role
 * values, activity counts and the activity value. Normally a grant is applied to the main role's
 * PlayerInfo at once. After BeginFaulty the server keeps its own record_ and activity_, holds
 * every reply in held_ until Reply, Flush or Sync acts, starts new days and months in Tick, and
 * ClientSettled compares that record with what the client shows.
 */
#include "player/SimulatedServer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "DailyActivity/IDailyActivity.h"
#include "player/Session.h"

namespace host {

namespace {

// Tests bit n of v read as unsigned; any n outside 0..63 tests false instead of shifting out of
// range, so a day or index past the word reads as not set.
bool Bit(long long v, long long n) { return n >= 0 && n <= 63 && (static_cast<uint64_t>(v) & (uint64_t{1} << n)); }
// Sets bit n with no range check; each caller runs its refusal check first, which keeps n within
// 1..63, or 0..63 for holiday awards.
long long WithBit(long long v, long long n) { return static_cast<long long>(static_cast<uint64_t>(v) | (uint64_t{1} << n)); }

// Reads one int chunk: false when the chunk is absent or its payload is not exactly 4 bytes, so a
// short or padded field is refused rather than read in part.
bool IntChunk(const NetMsg& msg, unsigned short id, int& out) {
    const NetMsgChunk* chunk = msg.FindChunk(id);
    if (!chunk || chunk->GetDataSize() != 4) return false;
    std::memcpy(&out, chunk->GetData(), 4);
    return true;
}

}  // namespace

// Formats a role value for the transcript: the holiday award time as the raw number plus local
// time text, the flag words (sign-in flags, holiday awards taken and the five sign-in reward keys)
// through DescribeValue, anything else as a plain number.
std::string DescribeRoleValue(int key, long long value) {
    if (key == qrn::KeyHolidayAwardTime) return std::to_string(value) + " (" + platform::LocalTimeText(value) + " local)";
    if (key == qrn::KeySignInFlags || key == qrn::KeyHolidayAwardTaken ||
        (key >= qrn::KeySignInRewardTaken && key <= qrn::KeySignInRewardTaken + 4)) {
        return DescribeValue(value);
    }
    return std::to_string(value);
}

// Shared by SetValue and Apply, so a value written at once and one delivered from a held reply are
// logged alike.
std::string RoleValueChange(unsigned long long roleId, int key, long long value) {
    return "role " + std::to_string(roleId) + " value " + std::to_string(key) + " := " + DescribeRoleValue(key, value);
}

SimulatedServer::SimulatedServer(Host& host, Transcript& transcript) : host_(host), transcript_(transcript) {}

// Drains every queued frame in arrival order; when automatic_ is off the frames are dropped
// unanswered, and BeginFaulty turns it on.
void SimulatedServer::Answer() {
    while (!pending_.empty()) {
        std::string frame = pending_.front();
        pending_.pop_front();
        if (automatic_) Decide(frame);
    }
}

// Day of the month from the host clock, or 0 when the clock gives no valid local time;
// SignInRefusal treats 0 as a refusal, so bit 0 of the sign-in flags is never set here.
int SimulatedServer::Today() {
    std::tm local{};
    return platform::LocalTime(host_.clock.Now(), local) ? local.tm_mday : 0;
}

PlayerInfo* SimulatedServer::MainPlayer() {
    Role* role = host_.roles.MainRole();
    return role ? role->Info() : nullptr;
}

// Always returns false, so a grant routine can end with return Refuse(...).
bool SimulatedServer::Refuse(const std::string& request, const std::string& why) {
    // Every request but message 6 passed the module's own check before it was sent.
    transcript_.Line(Transcript::Kind::Server, "refuses " + request + ": " + why + " (the client's check let it through)");
    return false;
}

// In faulty mode the server judges by its own record_, not by what the client holds. Otherwise a
// value it wrote for this role in written_ wins over the player's current value, so a later change
// to PlayerInfo does not alter what the server judges by; with neither present the value is 0.
long long SimulatedServer::Value(int key) {
    if (faulty_) return RecordValue(key);
    PlayerInfo* player = MainPlayer();
    auto it = written_.find({static_cast<long long>(host_.roles.MainRole()->GetEntityID()), key});
    return it == written_.end() ? (player ? player->GetValue(key) : 0) : it->second;
}

// A key never recorded reads as 0, the same as an emptied one.
long long SimulatedServer::RecordValue(int key) const {
    auto it = record_.find(key);
    return it == record_.end() ? 0 : it->second;
}

int SimulatedServer::ActivityValue() {
    if (faulty_) return activity_;
    PlayerInfo* player = MainPlayer();
    return player ? player->GetActivityValue() : 0;
}

// In faulty mode the write lands in record_ at once but reaches the client only as a held reply;
// otherwise it is remembered in written_, set on the player and logged immediately.
void SimulatedServer::SetValue(PlayerInfo& player, int key, long long value) {
    if (faulty_) {
        record_[key] = value;
        HeldReply reply;
        reply.kind = HeldReply::Kind::Value;
        reply.key = key;
        reply.value = value;
        Hold(reply);
        return;
    }
    written_[{static_cast<long long>(host_.roles.MainRole()->GetEntityID()), key}] = value;
    player.SetValue(key, value);
    transcript_.Line(Transcript::Kind::Value, RoleValueChange(host_.roles.MainRole()->GetEntityID(), key, value));
}

// Frames the server sends back follow the same rule: held in faulty mode, delivered at once
// otherwise.
void SimulatedServer::Send(const std::string& frame) {
    HeldReply reply;
    reply.frame = frame;
    if (faulty_) {
        Hold(reply);
    } else {
        Apply(reply);
    }
}

// The number logged is held_.size() before the push, which is the index Reply takes for this reply
// as long as no earlier reply is removed first.
void SimulatedServer::Hold(HeldReply reply) {
    std::string what;
    switch (reply.kind) {
        case HeldReply::Kind::Value: what = "value " + std::to_string(reply.key) + " := " + DescribeRoleValue(reply.key, reply.value); break;
        case HeldReply::Kind::Activity: what = "activity value := " + std::to_string(reply.value); break;
        case HeldReply::Kind::Frame: what = DescribeFrame(reply.frame, true); break;
    }
    transcript_.Line(Transcript::Kind::Server, "holds reply " + std::to_string(held_.size()) + ": " + what);
    held_.push_back(std::move(reply));
}

// Value and Activity replies are dropped when there is no main player. For a frame, a Clear marker
// empties deliveredCounts_ before delivery and a One marker records its type's count after it, so
// deliveredCounts_ follows what the module was handed.
void SimulatedServer::Apply(const HeldReply& reply) {
    PlayerInfo* player = MainPlayer();
    switch (reply.kind) {
        case HeldReply::Kind::Value:
            if (!player) return;
            player->SetValue(reply.key, reply.value);
            transcript_.Line(Transcript::Kind::Value, RoleValueChange(host_.roles.MainRole()->GetEntityID(), reply.key, reply.value));
            return;
        case HeldReply::Kind::Activity:
            if (!player) return;
            player->SetActivityValue(static_cast<int>(reply.value));
            transcript_.Line(Transcript::Kind::Value, "role " + std::to_string(host_.roles.MainRole()->GetEntityID()) +
                                                          " activity value := " + std::to_string(reply.value));
            return;
        case HeldReply::Kind::Frame:
            transcript_.Line(Transcript::Kind::Receive, DescribeFrame(reply.frame, true));
            if (reply.counts == HeldReply::Counts::Clear) deliveredCounts_.clear();
            host_.Deliver(reply.frame);
            if (reply.counts == HeldReply::Counts::One) deliveredCounts_[reply.key] = static_cast<int>(reply.value);
            return;
    }
}

// Snapshots the holiday time, sign-in flags, holiday awards taken, the four tier keys, the five
// sign-in reward keys and the activity value from the main player (0 without one). It then clears
// both count maps and stores today's day and month keys for Tick.
void SimulatedServer::BeginFaulty() {
    faulty_ = true;
    automatic_ = true;
    PlayerInfo* player = MainPlayer();
    record_.clear();
    for (int key : {qrn::KeyHolidayAwardTime, qrn::KeySignInFlags, qrn::KeyHolidayAwardTaken}) {
        record_[key] = player ? player->GetValue(key) : 0;
    }
    for (int i = 0; i < 4; ++i) record_[qrn::KeyActivityRewardTaken + i] = player ? player->GetValue(qrn::KeyActivityRewardTaken + i) : 0;
    for (int i = 0; i < 5; ++i) record_[qrn::KeySignInRewardTaken + i] = player ? player->GetValue(qrn::KeySignInRewardTaken + i) : 0;
    activity_ = player ? player->GetActivityValue() : 0;
    // What the record holds at the start, the server granted before.
    for (int day = 1; day <= 31; ++day) {
        if (Bit(record_[qrn::KeySignInFlags], day)) granted_.insert("sign-in day " + std::to_string(day));
    }
    for (int tier = 1; tier <= 4; ++tier) {
        if (record_[qrn::KeyActivityRewardTaken - 1 + tier] > 0) granted_.insert("tier " + std::to_string(tier));
    }
    for (int index = 1; index <= 5; ++index) {
        // Items 0..62 sit in bits 1..63, the same offset SignInReward writes with.
        for (int item = 0; item < 63; ++item) {
            if (Bit(record_[qrn::KeySignInRewardTaken - 1 + index], item + 1)) {
                granted_.insert("sign-in reward " + std::to_string(index) + " item " + std::to_string(item));
            }
        }
    }
    // Award -1 sits in bit 0, so every award from -1 to 62 is covered.
    for (int award = -1; award < 63; ++award) {
        if (Bit(record_[qrn::KeyHolidayAwardTaken], award + 1)) granted_.insert("holiday award " + std::to_string(award));
    }
    counts_.clear();
    deliveredCounts_.clear();
    std::tm local{};
    if (platform::LocalTime(host_.clock.Now(), local)) {
        // tm_yday stays below 366 and tm_mon below 12, so year*1000 + yday and year*100 + mon each
        // name one day or one month; Tick compares these keys.
        day_ = (local.tm_year + 1900) * 1000 + local.tm_yday;
        month_ = (local.tm_year + 1900) * 100 + local.tm_mon;
    }
    transcript_.Line(Transcript::Kind::Server, "keeps the role's record; its replies wait until the session delivers them");
}

// Adds count to one type's running count, saturating at INT32_MAX instead of overflowing, and
// sends the total to the module as a frame whose One marker makes Apply record it as delivered.
void SimulatedServer::Progress(int type, int count) {
    Role* role = host_.roles.MainRole();
    const long long total = static_cast<long long>(counts_[type]) + count;
    counts_[type] = total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
    transcript_.Line(Transcript::Kind::Server, "counts type " + std::to_string(type) + ": " + std::to_string(counts_[type]));
    HeldReply message;
    message.frame = DailyActivityFrame(role ? static_cast<__int64>(role->GetEntityID()) : 0, type, counts_[type], true);
    message.counts = HeldReply::Counts::One;
    message.key = type;
    message.value = counts_[type];
    if (faulty_) {
        Hold(message);
    } else {
        Apply(message);
    }
    // The activity value: every configured completion count reached, each row's score once.
    long long activity = 0;
    // Each configured row whose type has reached its CompleteNum adds its score: rows (type 2, 3
    // needed, score 10) and (type 5, 1 needed, score 20) with counts {2: 3} give 10.
    for (const auto& row : config_.DailyActivities()) {
        auto reached = counts_.find(row.first.Type);
        if (reached != counts_.end() && reached->second >= row.first.CompleteNum) activity += row.second;
    }
    const int value = activity > INT32_MAX ? INT32_MAX : static_cast<int>(activity);
    // No reply when the value is unchanged; in faulty mode ActivityValue reads activity_, so the
    // comparison is with the server's record, not the client.
    if (value == ActivityValue()) return;
    HeldReply reply;
    reply.kind = HeldReply::Kind::Activity;
    reply.value = value;
    if (faulty_) {
        activity_ = value;
        Hold(reply);
    } else {
        Apply(reply);
    }
}

// An index past the end returns false. "lose" drops the reply unapplied and "deliver" removes and
// applies it. Any other word applies a copy while leaving the reply held, so it can be applied
// again. The copy is taken first because erase removes the element.
bool SimulatedServer::Reply(const std::string& what, size_t index) {
    if (index >= held_.size()) return false;
    const HeldReply reply = held_[index];
    if (what == "lose") {
        transcript_.Line(Transcript::Kind::Server, "reply " + std::to_string(index) + " is lost");
        held_.erase(held_.begin() + static_cast<long>(index));
        return true;
    }
    if (what == "deliver") held_.erase(held_.begin() + static_cast<long>(index));
    Apply(reply);
    return true;
}

// Applies every held reply in the order it was held.
void SimulatedServer::Flush() {
    while (!held_.empty()) {
        const HeldReply reply = held_.front();
        held_.pop_front();
        Apply(reply);
    }
}

// Replays the state straight through Apply, bypassing held_. First comes a clear frame so
// deliveredCounts_ restarts empty, then one frame per counted type with the final argument true
// only for the last, then activity_ and every record_ value.
void SimulatedServer::Sync() {
    transcript_.Line(Transcript::Kind::Server, "sends the role's whole record again");
    Role* role = host_.roles.MainRole();
    HeldReply clear;
    clear.frame = ClearFrame();
    clear.counts = HeldReply::Counts::Clear;
    Apply(clear);
    size_t left = counts_.size();
    for (const auto& count : counts_) {
        HeldReply message;
        message.frame = DailyActivityFrame(role ? static_cast<__int64>(role->GetEntityID()) : 0, count.first, count.second, --left == 0);
        message.counts = HeldReply::Counts::One;
        message.key = count.first;
        message.value = count.second;
        Apply(message);
    }
    HeldReply activity;
    activity.kind = HeldReply::Kind::Activity;
    activity.value = activity_;
    Apply(activity);
    for (const auto& value : record_) {
        HeldReply reply;
        reply.kind = HeldReply::Kind::Value;
        reply.key = value.first;
        reply.value = value.second;
        Apply(reply);
    }
}

// Does nothing outside faulty mode, without a valid local time, or while the day key is unchanged.
// On a new day it clears the counts and holds a clear frame, an activity reset when activity_ was
// not 0, and resets of the four tier keys; a new month adds the sign-in flags and sign-in reward
// keys.
void SimulatedServer::Tick() {
    std::tm local{};
    if (!faulty_ || !platform::LocalTime(host_.clock.Now(), local)) return;
    const int day = (local.tm_year + 1900) * 1000 + local.tm_yday;
    const int month = (local.tm_year + 1900) * 100 + local.tm_mon;
    if (day == day_) return;
    transcript_.Line(Transcript::Kind::Server, std::string("starts a new ") + (month != month_ ? "month" : "day") +
                                                   ": today's counts, activity value and tiers taken begin anew" +
                                                   (month != month_ ? "; so do the sign-ins and the sign-in rewards taken" : ""));
    day_ = day;
    counts_.clear();
    HeldReply clear;
    clear.frame = ClearFrame();
    clear.counts = HeldReply::Counts::Clear;
    Hold(clear);
    if (activity_ != 0) {
        activity_ = 0;
        HeldReply reply;
        reply.kind = HeldReply::Kind::Activity;
        reply.value = 0;
        Hold(reply);
    }
    std::vector<int> keys;
    for (int i = 0; i < 4; ++i) keys.push_back(qrn::KeyActivityRewardTaken + i);
    if (month != month_) {
        month_ = month;
        keys.push_back(qrn::KeySignInFlags);
        for (int i = 0; i < 5; ++i) keys.push_back(qrn::KeySignInRewardTaken + i);
    }
    // Keys in emptiedDaily_ join each day's list once, even without a month change.
    for (int key : emptiedDaily_) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    for (int key : keys) {
        // A key already 0 needs no reply and a key in kept_ stays as it is; the holiday keys reach
        // this loop only through emptiedDaily_.
        if (RecordValue(key) == 0 || kept_.count(key)) continue;
        record_[key] = 0;
        HeldReply reply;
        reply.kind = HeldReply::Kind::Value;
        reply.key = key;
        Hold(reply);
    }
}

// True only in faulty mode when the client matches the server in every record value, the activity
// value and each type's count, with a type missing from one map counting as 0: counts {3: 2}
// against delivered {} compare 2 with 0 and fail.
bool SimulatedServer::ClientSettled() {
    PlayerInfo* player = MainPlayer();
    if (!faulty_ || !player) return false;
    for (const auto& value : record_) {
        if (player->GetValue(value.first) != value.second) return false;
    }
    if (player->GetActivityValue() != activity_) return false;
    std::set<int> types;
    for (const auto& c : counts_) types.insert(c.first);
    for (const auto& c : deliveredCounts_) types.insert(c.first);
    for (int type : types) {
        auto a = counts_.find(type);
        auto b = deliveredCounts_.find(type);
        if ((a == counts_.end() ? 0 : a->second) != (b == deliveredCounts_.end() ? 0 : b->second)) return false;
    }
    return true;
}

// MsgValue64 is answered before the player check, so it works with no main role; every other
// request needs the main player. Only a granted tier is echoed back as a frame; the other grants
// reach the module through the values SetValue writes.
void SimulatedServer::Decide(const std::string& frame) {
    NetMsg msg(0, 0);
    if (!msg.ReadFrame(frame.data(), frame.size()) || msg.GetModuleID() != qrn::DailyActivityModuleID) {
        Refuse("a message", "not a request of module 69");
        return;
    }
    PlayerInfo* player = MainPlayer();
    const char* name = MessageName(msg.GetMsgID());
    const std::string request = name ? name : "message " + std::to_string(msg.GetMsgID());
    if (msg.GetMsgID() == qrn::MsgValue64) {
        transcript_.Line(Transcript::Kind::Server, "answers MsgValue64 with " + std::to_string(value64_));
        NetMsg answer(qrn::DailyActivityModuleID, qrn::MsgValue64);
        const __int64 value = value64_;
        answer.AddChunk(&value, sizeof value, qrn::MsgValue64);
        Send(answer.ToBytes());
        return;
    }
    if (!player) {
        Refuse(request, "no main role with player info");
        return;
    }
    // a and b receive the request's int chunks: the tier in chunk 3, the reward and item in chunks
    // 4 and 5, the holiday award in chunk 5.
    int a = 0, b = 0;
    switch (msg.GetMsgID()) {
        case qrn::MsgSignIn:
            SignIn(*player);
            return;
        case qrn::MsgActivityReward:
            if (!IntChunk(msg, 3, a)) {
                Refuse(request, "chunk 3 does not hold a 4-byte tier");
            } else if (ActivityReward(*player, a)) {
                Send(IntFrame(qrn::MsgActivityReward, 3, a));
            }
            return;
        case qrn::MsgSignInReward:
            if (!IntChunk(msg, 4, a) || !IntChunk(msg, 5, b)) {
                Refuse(request, "chunks 4 and 5 do not hold the reward and the item");
            } else {
                SignInReward(*player, a, b);
            }
            return;
        case qrn::MsgHolidayAward:
            if (!IntChunk(msg, 5, a)) {
                Refuse(request, "chunk 5 does not hold the award");
            } else {
                HolidayAward(*player, a);
            }
            return;
        default:
            Refuse(request, "the server has no such request");
    }
}

// An empty string lets the sign-in go ahead; on day 12 with bit 12 of the sign-in flags already
// set, it refuses.
std::string SimulatedServer::SignInRefusal() {
    if (!MainPlayer()) return "no main role with player info";
    const int day = Today();
    if (day == 0) return "the server's clock has no valid local time";
    if (Bit(Value(qrn::KeySignInFlags), day)) return "already signed in on day " + std::to_string(day);
    return std::string();
}

// Sets today's bit in the sign-in flags, read through Value so faulty mode builds on the server's
// record.
bool SimulatedServer::SignIn(PlayerInfo& player) {
    const std::string why = SignInRefusal();
    if (!why.empty()) return Refuse("MsgSignIn", why);
    const int day = Today();
    transcript_.Line(Transcript::Kind::Server, "grants MsgSignIn: day " + std::to_string(day));
    granted_.insert("sign-in day " + std::to_string(day));
    SetValue(player, qrn::KeySignInFlags, WithBit(Value(qrn::KeySignInFlags), day));
    return true;
}

// The configuration is checked before the range, so a configured tier 5 is refused as
// unrecordable; tiers 1..4 map to KeyActivityRewardTaken through KeyActivityRewardTaken + 3.
std::string SimulatedServer::ActivityRewardRefusal(int tier) {
    if (!MainPlayer()) return "no main role with player info";
    if (!config_.HasActivityReward(tier)) return "the tier is not configured";
    if (tier < 1 || tier > 4) return "only tiers 1..4 can be recorded";
    if (Value(qrn::KeyActivityRewardTaken - 1 + tier) > 0) return "already taken";
    const int required = config_.GetActivityReward(tier).ActivityValue;
    if (ActivityValue() < required) {
        return "activity value " + std::to_string(ActivityValue()) + " is below " + std::to_string(required);
    }
    return std::string();
}

bool SimulatedServer::ActivityReward(PlayerInfo& player, int tier) {
    const std::string request = "MsgActivityReward tier " + std::to_string(tier);
    const std::string why = ActivityRewardRefusal(tier);
    if (!why.empty()) return Refuse(request, why);
    transcript_.Line(Transcript::Kind::Server, "grants " + request);
    // granted_ entries use the same text BeginFaulty builds, so a grant found at the start and one
    // made here share one set entry.
    granted_.insert("tier " + std::to_string(tier));
    SetValue(player, qrn::KeyActivityRewardTaken - 1 + tier, 1);
    return true;
}

// The item must index the reward's item list and fit bit 63, since item n is kept in bit n+1.
// Sign-ins are counted over bits 1..31: flags with bits 1, 2 and 5 count 3, which a SignInNum of 4
// refuses with "3 sign-ins, 4 required".
std::string SimulatedServer::SignInRewardRefusal(int index, int item) {
    if (!MainPlayer()) return "no main role with player info";
    if (!config_.HasSignInReward(index)) return "the reward is not configured";
    const _SignInReward& reward = config_.GetSignInReward(index);
    if (item < 0 || static_cast<size_t>(item) >= reward.ItemRewardList.size()) return "no such item";
    if (index < 1 || index > 5) return "only rewards 1..5 can be recorded";
    if (item + 1 > 63) return "the item cannot be recorded";
    if (Bit(Value(qrn::KeySignInRewardTaken - 1 + index), item + 1)) return "already taken";
    int count = 0;
    for (int day = 1; day <= 31; ++day) count += Bit(Value(qrn::KeySignInFlags), day);
    if (count < reward.SignInNum) return std::to_string(count) + " sign-ins, " + std::to_string(reward.SignInNum) + " required";
    return std::string();
}

bool SimulatedServer::SignInReward(PlayerInfo& player, int index, int item) {
    const std::string request = "MsgSignInReward " + std::to_string(index) + " item " + std::to_string(item);
    const std::string why = SignInRewardRefusal(index, item);
    if (!why.empty()) return Refuse(request, why);
    transcript_.Line(Transcript::Kind::Server, "grants " + request);
    granted_.insert("sign-in reward " + std::to_string(index) + " item " + std::to_string(item));
    const int key = qrn::KeySignInRewardTaken - 1 + index;
    SetValue(player, key, WithBit(Value(key), item + 1));
    return true;
}

// One holiday award per local calendar day: the stored award time and now must differ in year or
// day of year. index+1 is computed as long long, so no int index can overflow before the range
// test.
std::string SimulatedServer::HolidayAwardRefusal(int index) {
    if (!MainPlayer()) return "no main role with player info";
    if (!host_.lua.Holiday()) return "today is no holiday";
    if (!host_.lua.Have(index)) return "today's holiday has no award " + std::to_string(index);
    const long long now = host_.clock.Now();
    std::tm last{}, today{};
    if (platform::LocalTime(Value(qrn::KeyHolidayAwardTime), last) && platform::LocalTime(now, today) &&
        last.tm_year == today.tm_year && last.tm_yday == today.tm_yday) {
        return "a holiday award was already taken today";
    }
    if (index + 1LL < 0 || index + 1LL > 63) return "the award cannot be recorded";
    if (Bit(Value(qrn::KeyHolidayAwardTaken), index + 1)) return "already taken";
    return std::string();
}

bool SimulatedServer::HolidayAward(PlayerInfo& player, int index) {
    const std::string request = "MsgHolidayAward " + std::to_string(index);
    const std::string why = HolidayAwardRefusal(index);
    if (!why.empty()) return Refuse(request, why);
    transcript_.Line(Transcript::Kind::Server, "grants " + request);
    granted_.insert("holiday award " + std::to_string(index));
    // The time is written before the taken bit; in faulty mode the two become separate held
    // replies that can be delivered or lost apart.
    SetValue(player, qrn::KeyHolidayAwardTime, host_.clock.Now());
    SetValue(player, qrn::KeyHolidayAwardTaken, WithBit(Value(qrn::KeyHolidayAwardTaken), index + 1));
    return true;
}

}  // namespace host
