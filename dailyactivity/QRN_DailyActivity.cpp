/*
 * Client side of the daily activity module. OnPrepareStart connects to the role system and the
 * game server client, registers the message handlers and loads the configuration, and only a full
 * success sets started_, which GetMainPlayerInfo and SendRequest require. Incoming messages update
 * record_ and emit the service's signals. Each rule (sign-in, activity tier, sign-in reward item,
 * holiday award) is one Check method that tests the configuration and the main player's role
 * values in a fixed order. Can* calls it without a reason, Explain* returns the first failing
 * reason, and Request* checks it and then sends a NetMsg of int chunks. Detach undoes the
 * connections, and the destructor and OnShutdown both call it.
 */
#include "dailyactivity/QRN_DailyActivity.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "DailyActivity/DAMsg.pb.h"
#include "dailyactivity/ClaimLimits.h"
#include "event/LuaCall.h"
#include "hostapi/HostContainerIds.h"
#include "hostapi/IClock.h"
#include "zor/Log.h"

namespace {

using qrn::DailyActivityModuleID;

// Lua functions that CheckHolidayAward calls in this order; each must return true for the award to
// pass.
constexpr const char* kIsHoliday = "HolidaySys.ActivityAward.IsHoliday";
constexpr const char* kIsHave = "HolidaySys.ActivityAward.IsHave";

using claim::IsBitSet;

// One check of a rule. When it fails and a reason is asked for, the reason is made.
template <class Reason>
bool Check(bool passes, std::string* why, Reason&& reason) {
    // The reason lambda runs only on failure and only when a reason is asked for, so the Can*
    // callers build no strings.
    if (!passes && why) *why = reason();
    return passes;
}

// Widening to long long lets int, __int64 and the adjusted item count all format through one
// to_string overload.
std::string Str(long long n) { return std::to_string(n); }

// False when two instants lie too far apart to fall on one local calendar day: a local day
// lasts 24 hours of local time, and a zone's offset moves by far less than two days between
// two instants (summer time, or a zone skipping a whole day). Saves both conversions for the
// usual stamp, taken days ago or never.
bool MayBeSameLocalDay(__int64 a, __int64 b) {
    // Three days in seconds. For example, a stamp 25 hours old (90000 s) is under 259200, so the
    // local conversions decide; a stamp of 0 against a current time is far, so it is not today.
    constexpr uint64_t kFar = 3 * 86400;
    // Subtracting in unsigned keeps extreme or negative stamps from overflowing signed arithmetic,
    // and the larger minus the smaller always gives the true distance.
    const uint64_t distance = a > b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                                    : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    return distance < kFar;
}

// A missing index yields the shared default-constructed entry. Any entry whose fields are all zero
// and whose list is empty counts as not configured, so a configured all-zero row is treated the
// same way.
bool IsEmptyEntry(const _ActivityReward& e) {
    return e.ActivityValue == 0 && e.RewardMoney == 0 && e.RewardBindMoney == 0 && e.RewardItemNum == 0 &&
           e.RewardItemList.empty();
}

bool IsEmptyEntry(const _SignInReward& e) { return e.SignInNum == 0 && e.ItemRewardList.empty(); }

}  // namespace

// Handlers handed to the dispatcher hold the shared link, not the service. Once Detach clears
// link->service, a copy the host kept does nothing. The operator== lets Function compare two
// handlers by their link.
template <void (QRN_DailyActivity::*Handler)(ISender*, const NetMsg*)>
struct QRN_DailyActivity::LinkedHandler {
    LinkRef link;
    void operator()(ISender* sender, const NetMsg* msg) const {
        if (QRN_DailyActivity* service = link->service) (service->*Handler)(sender, msg);
    }
    bool operator==(const LinkedHandler& other) const { return link.get() == other.link.get(); }
};

QRN_DailyActivity::QRN_DailyActivity() : link_(new Link()) {}

// Detaching here means handlers the host still holds find a null service instead of a destroyed
// one.
QRN_DailyActivity::~QRN_DailyActivity() { Detach(); }

bool QRN_DailyActivity::RegisterMessageHandlers() {
    // Each message id gets its own handler type, bound to its member function through the same
    // link_.
    dispatcher_.Register(qrn::MsgDailyActivity, MsgHandler(LinkedHandler<&QRN_DailyActivity::OnDailyActivityMsg>{link_}));
    dispatcher_.Register(qrn::MsgClear, MsgHandler(LinkedHandler<&QRN_DailyActivity::OnClearMsg>{link_}));
    dispatcher_.Register(qrn::MsgActivityReward, MsgHandler(LinkedHandler<&QRN_DailyActivity::OnActivityRewardMsg>{link_}));
    dispatcher_.Register(qrn::MsgValue64, MsgHandler(LinkedHandler<&QRN_DailyActivity::OnValue64Msg>{link_}));
    return true;
}

void QRN_DailyActivity::UnregisterMessageHandlers() {
    dispatcher_.Unregister(qrn::MsgDailyActivity);
    dispatcher_.Unregister(qrn::MsgClear);
    dispatcher_.Unregister(qrn::MsgActivityReward);
    dispatcher_.Unregister(qrn::MsgValue64);
}

// A fresh binder is made on each call. Removing it with -= in Detach works because bind_n_t
// compares equal on object and method, so it matches the one added here.
zor::Function<void()> QRN_DailyActivity::ResetHandler() {
    return zor::Function<void()>(zor::bind_n::bind(&QRN_DailyActivity::OnRoleSystemReset, this));
}

zor::Function<void(qrn::IRole*)> QRN_DailyActivity::RoleHandler() {
    return zor::Function<void(qrn::IRole*)>(zor::bind_n::bind(&QRN_DailyActivity::OnRoleSignal, this));
}

bool QRN_DailyActivity::OnPrepareStart() {
    // Stays false through every step, so a start that throws or fails leaves requests and player
    // lookups refused.
    started_ = false;
    try {
        QuerySiblingContainer<qrn::IGameServerClient>(gameServerClient_, qrn::kGameServerClientID, true);
        QuerySiblingContainer<qrn::IRoleSystem>(roleSystem_, qrn::kRoleSystemID, true);
        roleSystem_->ResetSignal += ResetHandler();
        roleSystem_->RoleSignal += RoleHandler();
        // Tells Detach that the two role-system slots were added and must be removed.
        connected_ = true;
        // Messages reach the service from here on, through a registration made now or kept
        // by the host from an earlier start.
        link_->service = this;
        // The host keeps a copy: later changes of the own dispatcher do not reach it.
        qrn::ModuleHandler handler{MsgDispatcher(dispatcher_)};
        // The handler is kept only when the host accepted the registration, so Detach withdraws
        // only what was registered.
        if (gameServerClient_->ModuleDispatcher.RegisterModule(DailyActivityModuleID, handler)) {
            moduleHandler_ = handler;
        }
        // A failed load returns false with started_ still false. The link and the registration
        // stay in place until Detach.
        if (!config_.LoadConfig()) return false;
    } catch (const zor::String& message) {
        zor::WriteLog(static_cast<const std::string&>(message));
        return false;
    }
    started_ = true;
    return true;
}

bool QRN_DailyActivity::OnStart() { return true; }

void QRN_DailyActivity::OnShutdown() { Detach(); }

void QRN_DailyActivity::Detach() {
    // The link is cleared before the slots and the registration go, so anything delivered during
    // the teardown does nothing.
    started_ = false;
    link_->service = nullptr;
    if (connected_ && roleSystem_) {
        roleSystem_->ResetSignal -= ResetHandler();
        roleSystem_->RoleSignal -= RoleHandler();
    }
    connected_ = false;
    if (!moduleHandler_.IsEmpty() && gameServerClient_) {
        // A host without the withdrawal keeps the registration (and must stop delivering).
        if (auto* withdrawal = dynamic_cast<qrn::IModuleWithdrawal*>(gameServerClient_)) {
            withdrawal->WithdrawModule(DailyActivityModuleID, moduleHandler_);
        }
    }
    // Reset so that a second Detach, from OnShutdown and then the destructor, withdraws nothing
    // more.
    moduleHandler_ = qrn::ModuleHandler();
}

void QRN_DailyActivity::OnDailyActivityMsg(ISender* sender, const NetMsg* msg) {
    if (!sender || !msg) return;
    // Read out before the signal: a slot may deliver another message.
    if (!NetMsgChunkCast(received_, msg, 0)) return;
    // Every message updates the record, but the signal fires only on the one marked over, so a
    // batch of messages gives one emission.
    record_.SetCompleteNum(received_.temptype(), received_.completenum());
    if (received_.isover()) OnDataChanged.Emit();
}

void QRN_DailyActivity::OnClearMsg(ISender* sender, const NetMsg* msg) {
    if (!sender || !msg) return;
    record_.Clear();
    OnDataChanged.Emit();
}

void QRN_DailyActivity::OnActivityRewardMsg(ISender* sender, const NetMsg* msg) {
    if (!sender || !msg) return;
    int value = 0;
    // A missing or malformed chunk drops the message without a signal.
    if (!VerifyChunk(value, msg->FindChunk(qrn::MsgActivityReward))) return;
    OnActivityRewardNotice.Emit(value);
}

void QRN_DailyActivity::OnValue64Msg(ISender* sender, const NetMsg* msg) {
    if (!sender || !msg) return;
    __int64 value = 0;
    if (!VerifyChunk(value, msg->FindChunk(qrn::MsgValue64))) return;
    OnValue64Notice.Emit(value);
}

// A reset of the role system, or a signal for the main role, clears the record; signals for other
// roles leave it alone.
void QRN_DailyActivity::OnRoleSystemReset() { record_.Clear(); }

void QRN_DailyActivity::OnRoleSignal(qrn::IRole* role) {
    if (!roleSystem_) return;
    zor::ObjectPtrT<qrn::IRole> main = roleSystem_->GetMainRole();
    if (role == main.Get()) record_.Clear();
}

QRN_DailyActivity::MainPlayer QRN_DailyActivity::GetMainPlayerInfo() {
    MainPlayer player;
    // Before start the result is empty, with a null role and null info, and every claim check then
    // fails on the missing player.
    if (!started_ || !roleSystem_) return player;
    player.role = roleSystem_->GetMainRole();
    if (!player.role) return player;
    IEntityObject* component = player.role->GetComponent(qrn::IRole::kPlayerInfoComponent);
    // A component that does not cast leaves info null, which NoPlayerReason reports as its last
    // case.
    player.info = playerInfoCast_(component);
    return player;
}

// Mirrors the three exits of GetMainPlayerInfo in the same order, so the reason matches why info
// is null.
std::string QRN_DailyActivity::NoPlayerReason() {
    if (!started_ || !roleSystem_) return "the service has not started";
    zor::ObjectPtrT<qrn::IRole> role = roleSystem_->GetMainRole();
    if (!role) return "no main role";
    return "the main role has no player info (component 17)";
}

bool QRN_DailyActivity::IsRewardTaken(int key, int n, const MainPlayer& player) {
    // Keys outside the span from the first tier key to the last sign-in reward key count as taken,
    // as does a missing player, so the claim check fails.
    if (key < claim::TierKey(claim::kFirstTier) || key > claim::SignInRewardKey(claim::kLastSignInReward)) return true;
    if (!player.info) return true;
    const __int64 value = player.info->GetValue(key);
    // A tier key marks taken with any positive value. A sign-in reward key holds one bit per item,
    // with item n at bit n+1 (item 0 at bit 1). n is ignored for tiers, hence the -1 passed.
    if (key <= claim::TierKey(claim::kLastTier)) return value > 0;
    return IsBitSet(value, static_cast<long long>(n) + 1);
}

// The day of the month is the bit index into the flags.
bool QRN_DailyActivity::IsSignedInOnDay(int day) { return IsBitSet(GetSignInFlags(), day); }

IRoleDailyActivityInfo* QRN_DailyActivity::GetRoleDailyActivityInfo() { return &record_; }

const _ActivityReward& QRN_DailyActivity::GetActivityReward(const int& index) {
    return config_.GetActivityReward(index);
}

const _SignInReward& QRN_DailyActivity::GetSignInReward(const int& index) { return config_.GetSignInReward(index); }

__int64 QRN_DailyActivity::GetSignInFlags() {
    MainPlayer player = GetMainPlayerInfo();
    return player.info ? player.info->GetValue(qrn::KeySignInFlags) : 0;
}

int QRN_DailyActivity::GetSignInCount() {
    int count = 0;
    // Only the counted days are summed. Each day fetches the main player again through
    // GetSignInFlags.
    for (int day = claim::kFirstCountedDay; day <= claim::kLastCountedDay; ++day) {
        if (IsSignedInOnDay(day)) ++count;
    }
    return count;
}

bool QRN_DailyActivity::CheckSignIn(std::string* why) {
    const __int64 now = qrn::GetClock().Now();
    std::tm local{};
    if (!Check(platform::LocalTime(now, local), why,
               [&] { return "the current time " + Str(now) + " cannot be converted to local time"; })) {
        return false;
    }
    // tm_mday is 1..31. A local date of the 5th tests bit 5.
    const int day = local.tm_mday;
    return Check(!IsSignedInOnDay(day), why, [&] {
        return "already signed in today (day " + Str(day) + " is set in the sign-in flags, role value 32)";
    });
}

bool QRN_DailyActivity::CheckActivityReward(const int& index, std::string* why) {
    const _ActivityReward& entry = GetActivityReward(index);
    // Checks run in the order configured, recordable, not taken, player present, value high
    // enough; Explain reports the first failure.
    if (!Check(!IsEmptyEntry(entry), why, [&] { return "tier " + Str(index) + " is not configured"; })) return false;
    if (!Check(claim::IsTier(index), why, [&] {
            return "tier " + Str(index) + " has no role value to record it (tiers " + Str(claim::kFirstTier) + ".." +
                   Str(claim::kLastTier) + " only)";
        })) {
        return false;
    }
    const int key = claim::TierKey(index);
    MainPlayer player = GetMainPlayerInfo();
    if (!Check(!IsRewardTaken(key, -1, player), why, [&] {
            // When the player is missing, IsRewardTaken reports taken, so the reason given is the
            // missing player rather than a taken tier.
            return player.info ? "tier " + Str(index) + " was already taken (role value " + Str(key) + " is " +
                                     Str(player.info->GetValue(key)) + ")"
                               : NoPlayerReason();
        })) {
        return false;
    }
    if (!Check(player.info != nullptr, why, [&] { return NoPlayerReason(); })) return false;
    const int value = player.info->GetActivityValue();
    // For example, an activity value of 80 against a tier requiring 100 fails with that reason.
    return Check(value >= entry.ActivityValue, why, [&] {
        return "tier " + Str(index) + ": activity value " + Str(value) + " is below the " + Str(entry.ActivityValue) +
               " required";
    });
}

bool QRN_DailyActivity::CheckSignInReward(const int& index, const int& item, std::string* why) {
    const _SignInReward& entry = GetSignInReward(index);
    if (!Check(!IsEmptyEntry(entry), why, [&] { return "sign-in reward " + Str(index) + " is not configured"; })) {
        return false;
    }
    const size_t items = entry.ItemRewardList.size();
    // Negative items are rejected before the cast to size_t, so they never wrap into a huge index.
    if (!Check(item >= 0 && static_cast<size_t>(item) < items, why, [&] {
            return "sign-in reward " + Str(index) + " has no item " + Str(item) + " (items 0.." +
                   Str(static_cast<long long>(items) - 1) + ")";
        })) {
        return false;
    }
    if (!Check(claim::IsSignInReward(index), why, [&] {
            return "sign-in reward " + Str(index) + " has no role value to record it (rewards " +
                   Str(claim::kFirstSignInReward) + ".." + Str(claim::kLastSignInReward) + " only)";
        })) {
        return false;
    }
    const int key = claim::SignInRewardKey(index);
    // The item's bit, item+1, must lie inside the role value's bits; an item past that could never
    // be marked taken.
    if (!Check(claim::IsRecordableItem(item), why, [&] {
            return "item " + Str(item) + " of sign-in reward " + Str(index) + " can never be recorded as taken (its bit " +
                   Str(item + 1LL) + " lies outside the " + Str(claim::kValueBits) + " bits of role value " + Str(key) +
                   "; items 0.." + Str(claim::kLastRecordableItem) + " only)";
        })) {
        return false;
    }
    MainPlayer player = GetMainPlayerInfo();
    if (!Check(!IsRewardTaken(key, item, player), why, [&] {
            return player.info ? "item " + Str(item) + " of sign-in reward " + Str(index) +
                                     " was already taken (bit " + Str(item + 1LL) + " of role value " + Str(key) +
                                     " is set)"
                               : NoPlayerReason();
        })) {
        return false;
    }
    if (!Check(player.info != nullptr, why, [&] { return NoPlayerReason(); })) return false;
    const int count = GetSignInCount();
    // For example, 6 counted sign-ins against a SignInNum of 7 fails.
    return Check(count >= entry.SignInNum, why, [&] {
        return "sign-in reward " + Str(index) + ": " + Str(count) + " sign-ins are below the " +
               Str(entry.SignInNum) + " required";
    });
}

bool QRN_DailyActivity::CheckHolidayAward(const int& index, std::string* why) {
    MainPlayer player = GetMainPlayerInfo();
    if (!Check(player.info != nullptr, why, [&] { return NoPlayerReason(); })) return false;
    {
        // The VM reference is scoped to this block and released before the time checks.
        zor::ObjectPtrT<zor::lua::VM> vm = zor::lua::GetVM();
        if (!Check(static_cast<bool>(vm), why, [] { return "no Lua virtual machine"; })) return false;
        if (!Check(vm->CallFunction<bool>(kIsHoliday), why,
                   [] { return std::string(kIsHoliday) + "() did not return true"; })) {
            return false;
        }
        if (!Check(vm->CallFunction<bool>(kIsHave, index), why,
                   [&] { return std::string(kIsHave) + "(" + Str(index) + ") did not return true"; })) {
            return false;
        }
    }
    // Taken today: role value 19 falls on today's local calendar day. A stamp that cannot be
    // converted never counts as today.
    const __int64 stamp = player.info->GetValue(qrn::KeyHolidayAwardTime);
    const __int64 now = qrn::GetClock().Now();
    std::tm taken{}, today{};
    // Short-circuit order: the cheap distance test first, then both conversions. Year and day of
    // year must both match, so the same day-of-year in another year is not today.
    const bool sameDay = MayBeSameLocalDay(stamp, now) && platform::LocalTime(stamp, taken) &&
                         platform::LocalTime(now, today) && taken.tm_year == today.tm_year &&
                         taken.tm_yday == today.tm_yday;
    if (!Check(!sameDay, why, [&] {
            return "a holiday award was already taken today (role value 19 is " + platform::LocalTimeText(taken) + " local time)";
        })) {
        return false;
    }
    if (!Check(claim::IsRecordableHolidayAward(index), why, [&] {
            return "holiday award " + Str(index) + " can never be recorded as taken (its bit " + Str(index + 1LL) +
                   " lies outside the " + Str(claim::kValueBits) + " bits of role value 47; awards " +
                   Str(claim::kFirstRecordableHolidayAward) + ".." + Str(claim::kLastRecordableHolidayAward) + " only)";
        })) {
        return false;
    }
    const __int64 flags = player.info->GetValue(qrn::KeyHolidayAwardTaken);
    // One bit per award, with award index at bit index+1, as for sign-in reward items.
    return Check(!IsBitSet(flags, static_cast<long long>(index) + 1), why, [&] {
        return "holiday award " + Str(index) + " was already taken (bit " + Str(index + 1LL) + " of role value 47 is set)";
    });
}

// A null reason makes the checks skip building strings.
bool QRN_DailyActivity::CanSignIn() { return CheckSignIn(nullptr); }
bool QRN_DailyActivity::CanTakeActivityReward(const int& index) { return CheckActivityReward(index, nullptr); }
bool QRN_DailyActivity::CanTakeSignInReward(const int& index, const int& item) {
    return CheckSignInReward(index, item, nullptr);
}
bool QRN_DailyActivity::CanTakeHolidayAward(const int& index) { return CheckHolidayAward(index, nullptr); }

namespace {
// The first failing check of a rule, or "" when it passes.
template <class Rule>
std::string Explain(Rule&& rule) {
    std::string why;
    // An empty string means the rule passed; a failing check always fills why, because a pointer
    // was given.
    return rule(&why) ? std::string() : why;
}
}  // namespace

std::string QRN_DailyActivity::ExplainSignIn() {
    return Explain([&](std::string* why) { return CheckSignIn(why); });
}
std::string QRN_DailyActivity::ExplainActivityReward(const int& index) {
    return Explain([&](std::string* why) { return CheckActivityReward(index, why); });
}
std::string QRN_DailyActivity::ExplainSignInReward(const int& index, const int& item) {
    return Explain([&](std::string* why) { return CheckSignInReward(index, item, why); });
}
std::string QRN_DailyActivity::ExplainHolidayAward(const int& index) {
    return Explain([&](std::string* why) { return CheckHolidayAward(index, why); });
}

namespace {
template <class Table>
std::vector<int> SortedIndexes(const Table& table) {
    std::vector<int> indexes;
    indexes.reserve(table.size());
    for (const auto& entry : table) indexes.push_back(entry.first);
    // unordered_map iteration order is unspecified, so the indexes are sorted ascending to give
    // callers a stable order.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}
}  // namespace

std::vector<int> QRN_DailyActivity::GetActivityRewardIndexes() { return SortedIndexes(config_.ActivityRewards()); }
std::vector<int> QRN_DailyActivity::GetSignInRewardIndexes() { return SortedIndexes(config_.SignInRewards()); }

bool QRN_DailyActivity::SendRequest(unsigned short msgId, std::initializer_list<std::pair<uint16_t, int>> chunks) {
    // Refused before a successful start or without a client, so a request never goes out
    // unconnected.
    if (!started_ || !gameServerClient_) return false;
    NetMsg msg(DailyActivityModuleID, msgId);
    // Each chunk carries sizeof(int) bytes of its int under its chunk id.
    for (const auto& chunk : chunks) msg.AddChunk(&chunk.second, static_cast<int>(sizeof(int)), chunk.first);
    return gameServerClient_->SendMsg(msg);
}

bool QRN_DailyActivity::RequestSignIn() {
    // The rule is checked locally first, so false means either a failed rule or a failed send;
    // ExplainSignIn tells which rule failed.
    if (!CanSignIn()) return false;
    return SendRequest(qrn::MsgSignIn, {});
}

bool QRN_DailyActivity::RequestActivityReward(const int& index) {
    if (!CanTakeActivityReward(index)) return false;
    return SendRequest(qrn::MsgActivityReward, {{3, index}});
}

bool QRN_DailyActivity::RequestSignInReward(const int& index, const int& item) {
    if (!CanTakeSignInReward(index, item)) return false;
    return SendRequest(qrn::MsgSignInReward, {{4, index}, {5, item}});
}

bool QRN_DailyActivity::RequestHolidayAward(const int& index) {
    if (!CanTakeHolidayAward(index)) return false;
    return SendRequest(qrn::MsgHolidayAward, {{5, index}});
}

// No local rule applies; only the start and client checks in SendRequest guard it.
bool QRN_DailyActivity::RequestValue64() { return SendRequest(qrn::MsgValue64, {}); }
