// A further plugin that asks the server for its 64-bit value whenever the daily activity
// service's data changes: in a session, a frame that no call of the session asked for.
#include "DailyActivity/IDailyActivity.h"
#include "hostapi/HostContainerIds.h"
#include "plugin/PluginEntry.h"

namespace {

constexpr GUID kRequestingPluginID = {0x5D3B8E20, 0x41C7, 0x4F0A, {0x8E, 0x6B, 0x2A, 0x91, 0x0C, 0x77, 0xD4, 0x13}};

class RequestingPlugin : public IPluginContainer {
public:
    const std::type_info& GetInterfaceType() const override { return typeid(RequestingPlugin); }
    void EntityHook() override {}
    const GUID& GetContainerID() const override { return kRequestingPluginID; }
    bool OnStart() override {
        if (QuerySiblingContainer<qrn::IDailyActivity>(service_, qrn::kDailyActivityServiceID, false)) {
            service_->OnDataChanged += zor::bind_n::bind(&RequestingPlugin::Changed, this);
        }
        return true;
    }
    void OnShutdown() override {
        if (service_) service_->OnDataChanged -= zor::bind_n::bind(&RequestingPlugin::Changed, this);
        service_ = nullptr;
    }

private:
    void Changed() { service_->RequestValue64(); }
    qrn::IDailyActivity* service_ = nullptr;  // a sibling, not owned; while started
};

bool IsHostParent(IPluginContainer* parent) { return parent && parent->GetContainerID() == qrn::kPluginParentID; }

}  // namespace

bool InitPlugin() { return true; }
bool ReleasePlugin() { return true; }

bool InitPluginContainer(IPluginContainer* parent) {
    if (!IsHostParent(parent)) return true;
    auto* plugin = new RequestingPlugin();
    if (!parent->RegisterChildContainer(plugin)) delete plugin;
    return true;
}

void ReleasePluginContainer(IPluginContainer* parent) {
    if (!IsHostParent(parent)) return;
    IPluginContainer* plugin = parent->FindChildContainer(kRequestingPluginID);
    if (!plugin) return;
    parent->UnregisterChildContainer(plugin);
    delete plugin;
}
