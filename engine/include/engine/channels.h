#pragma once
// Named method channels between the application and the native plug-ins. A call is a method name and
// a JSON value; the answer comes asynchronously, on a later turn of the event loop.

#include "engine/embedder.h"

#include <boost/json/value.hpp>

#include <functional>
#include <map>
#include <string>

class QWidget;

namespace engine {

struct ENGINE_EXPORT MethodResult {
    enum class Kind {
        Success,
        Error,
        NotImplemented, // the channel's handler does not know the method
        MissingPlugin,  // no handler is registered on the channel
    };
    Kind kind = Kind::NotImplemented;
    boost::json::value value;
    std::string errorCode;
    std::string errorMessage;

    static MethodResult success(boost::json::value value = nullptr);
    static MethodResult error(std::string code, std::string message, boost::json::value details = nullptr);
    static MethodResult notImplemented();
    bool ok() const { return kind == Kind::Success; }
};

using Reply = std::function<void(MethodResult)>;
using MethodHandler = std::function<void(const std::string& method, const boost::json::value& arguments, Reply reply)>;

class ENGINE_EXPORT Messenger {
public:
    // Replaces the handler of a channel; an empty handler removes it.
    void setMethodHandler(const std::string& channel, MethodHandler handler);
    bool hasHandler(const std::string& channel) const;
    // Calls a method; the reply runs on a later turn of the event loop, exactly once. `caller` is the
    // widget the call is made for: a window the handler shows for the call (a file dialog, a save
    // dialog) is its child, so that it belongs to the caller and goes with it. None: the plug-in's view.
    void invokeMethod(const std::string& channel, const std::string& method, boost::json::value arguments, Reply reply,
                      QWidget* caller = nullptr);
    // While a handler runs: the widget its call is made for; nullptr when the caller named none, and
    // outside a handler. A handler that shows a window later on keeps it in a guarded pointer.
    QWidget* caller() const { return caller_; }

private:
    std::map<std::string, MethodHandler> handlers_;
    QWidget* caller_ = nullptr;
};

} // namespace engine
