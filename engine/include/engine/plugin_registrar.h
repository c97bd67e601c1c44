#pragma once
#include "engine/channels.h"

class QWidget;

namespace engine {

// Handed to a plug-in at registration: the engine's messenger and the view the plug-in may parent
// its dialogs to.
class ENGINE_EXPORT PluginRegistrar {
public:
    PluginRegistrar(std::string name, Messenger& messenger, QWidget* view)
        : name_(std::move(name))
        , messenger_(messenger)
        , view_(view)
    {
    }
    const std::string& name() const { return name_; }
    Messenger& messenger() const { return messenger_; }
    QWidget* view() const { return view_; }

private:
    std::string name_;
    Messenger& messenger_;
    QWidget* view_;
};

using PluginRegisterFunction = void (*)(PluginRegistrar*);

} // namespace engine
