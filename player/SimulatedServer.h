// A game server inside the host, for sessions: it answers the module's requests by the rules
// of the game, checked on its own from the same configuration, and changes the role values as
// the server would. It remembers what it wrote: a session that puts the host's copy of a value
// back (a client that has not heard of a grant yet) sees the server refuse the claim the
// client wrongly allowed. Turned to manual, it only records requests and the session answers
// for it.
//
// Turned faulty, it keeps the whole record of the main role as a real server does (role values,
// the day's completion counts and activity value, resets at the start of a day and of a month,
// the player's progress) and its replies travel as they may on a bad connection: each waits in
// a queue until the session delivers it (in any order), delivers a copy of it, or loses it; a
// sync sends the whole record again, as at a login.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "dailyactivity/DailyActivityConfig.h"
#include "host/Host.h"
#include "player/Transcript.h"

namespace host {

class SimulatedServer {
public:
    SimulatedServer(Host& host, Transcript& transcript);

    // Reads the configuration the module reads; false when it does not load.
    bool LoadConfig() { return config_.LoadConfig(); }
    void SetAutomatic(bool on) { automatic_ = on; }
    void SetValue64(long long value) { value64_ = value; }
    // A faulty server that resets its record wrongly: keys it never empties, keys it empties
    // every day.
    void Misreset(std::set<int> kept, std::set<int> emptiedDaily) {
        kept_ = std::move(kept);
        emptiedDaily_ = std::move(emptiedDaily);
    }

    // A request as the client sent it (bytes); answered by Answer().
    void Receive(const std::string& frame) { pending_.push_back(frame); }
    // Decides every pending request (when automatic) and sends the answers.
    void Answer();

    // The faulty server: from now on it keeps the main role's record, starting from the host's
    // copy as it stands, and holds its replies.
    void BeginFaulty();
    bool Faulty() const { return faulty_; }
    // The player completes an activity of type count more times.
    void Progress(int type, int count);
    // What happens to held reply `index` (0: the oldest): "deliver", "repeat" (a copy is
    // delivered, the reply stays held) or "lose". False when there is no such reply.
    bool Reply(const std::string& what, size_t index);
    // Delivers every held reply, oldest first.
    void Flush();
    // Sends the whole record as it stands, at once.
    void Sync();
    size_t Held() const { return held_.size(); }
    // Starts a new day or month when the clock has reached one (each step of a session).
    void Tick();
    // The client emptied its record of counts (a reset or role signal of the role system).
    void ClientRecordEmptied() { deliveredCounts_.clear(); }

    // What the faulty server would do now, for the checks of a session: why it would refuse
    // the claim, or "" when it would grant it.
    std::string SignInRefusal();
    std::string ActivityRewardRefusal(int tier);
    std::string SignInRewardRefusal(int index, int item);
    std::string HolidayAwardRefusal(int index);
    // The server's record: counts of today by type, role values by key, the activity value.
    const std::map<int, int>& Counts() const { return counts_; }
    long long RecordValue(int key) const;
    int RecordActivityValue() const { return activity_; }
    // Whether the client has heard the server's last word on everything (its copy of each role
    // value, the activity value and each count is what the record holds).
    bool ClientSettled();
    // Whether the server ever granted what the text names ("tier 2", "sign-in day 8",
    // "sign-in reward 1 item 0", "holiday award 3").
    bool EverGranted(const std::string& what) const { return granted_.count(what) > 0; }

private:
    struct HeldReply {
        enum class Kind { Value, Activity, Frame } kind = Kind::Frame;
        int key = 0;  // a role value's key; a count's type
        long long value = 0;
        std::string frame;
        enum class Counts { None, One, Clear } counts = Counts::None;  // what a frame tells of the counts
    };

    void Decide(const std::string& frame);
    // Grants: false with the refusal written.
    bool SignIn(PlayerInfo& player);
    bool ActivityReward(PlayerInfo& player, int tier);
    bool SignInReward(PlayerInfo& player, int index, int item);
    bool HolidayAward(PlayerInfo& player, int index);
    // The server's view of a value of the main role: what it wrote last, else the host's.
    long long Value(int key);
    int ActivityValue();
    void SetValue(PlayerInfo& player, int key, long long value);
    bool Refuse(const std::string& request, const std::string& why);
    void Send(const std::string& frame);
    void Apply(const HeldReply& reply);
    void Hold(HeldReply reply);
    int Today();
    PlayerInfo* MainPlayer();

    Host& host_;
    Transcript& transcript_;
    DailyActivityConfig config_;
    bool automatic_ = true;
    long long value64_ = 0;
    std::deque<std::string> pending_;
    std::map<std::pair<long long, int>, long long> written_;  // (role id, key) -> value

    // The faulty server's record and its replies.
    bool faulty_ = false;
    std::set<int> kept_, emptiedDaily_;
    std::map<int, long long> record_;  // role values by key
    std::map<int, int> counts_;        // today's completion counts by type
    int activity_ = 0;
    int day_ = 0, month_ = 0;  // the record's local day (year * 1000 + day of year) and month
    std::deque<HeldReply> held_;
    std::set<std::string> granted_;
    std::map<int, int> deliveredCounts_;  // the counts the client has heard last, by type
};

// A role value for a reader: flags as bits, time stamps as local time.
std::string DescribeRoleValue(int key, long long value);
// The transcript's line for a role value set: "role 1001 value 32 := ...".
std::string RoleValueChange(unsigned long long roleId, int key, long long value);

}  // namespace host
