#include "host/PluginModule.h"

#include "host/PluginAbi.h"

namespace host {

namespace {
template <class Fn>
Fn Entry(HMODULE module, const char* name, std::string& error) {
    auto fn = platform::ProcAddress<Fn>(module, name);
    if (!fn && error.empty()) error = std::string("entry point ") + name + " not found";
    return fn;
}
}  // namespace

PluginModule::PluginModule(const std::string& file) {
    // The file checked is the file loaded: the name is resolved once, as the loader resolves it.
    const std::string path = platform::LoaderPath(file.c_str());
#ifdef _WIN32
    // A module of another processor, C++ ABI or standard library is refused before any of its
    // code runs; one the loader will not even map (another processor's) is found to say why.
    const std::string checked = path.empty() ? platform::SearchModuleFile(file.c_str()) : path;
    if (!checked.empty()) {
        const std::string problem = PluginAbiProblem(checked, kHostAbi, kHostMachine);
        if (!problem.empty()) {
            error_ = file + ": refused: " + problem;
            return;
        }
    }
#endif
    module_ = LoadLibraryA(path.empty() ? file.c_str() : path.c_str());
    if (!module_) {
        error_ = file + ": " + platform::LastLoaderError();
        return;
    }
    initPlugin = Entry<InitPluginFn>(module_, "InitPlugin", error_);
    releasePlugin = Entry<ReleasePluginFn>(module_, "ReleasePlugin", error_);
    initPluginContainer = Entry<InitPluginContainerFn>(module_, "InitPluginContainer", error_);
    releasePluginContainer = Entry<ReleasePluginContainerFn>(module_, "ReleasePluginContainer", error_);
}

PluginModule::~PluginModule() {
    if (module_) FreeLibrary(module_);
}

std::string DailyActivityModuleFile() { return platform::PluginFileName("QRN_DailyActivity"); }

}  // namespace host
