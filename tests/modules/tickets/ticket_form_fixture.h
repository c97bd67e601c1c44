#pragma once
// What the ticket form suites share: a file selector that answers what the test says, and small files
// in the world's scratch folder.
#include "core/channels.h"
#include "plugin_api.h"

#include "world.h"

#include <QFile>
#include <QStringList>

#include <boost/json/array.hpp>

namespace {

// Answers the file selector with `picked` (empty: cancelled) and keeps the arguments it was given.
struct FakePicker {
    QStringList picked;
    boost::json::value arguments;
    FakePicker()
    {
        channels::messenger().setMethodHandler(plugins::kFileSelectorChannel,
                                               [this](const std::string&, const boost::json::value& given, engine::Reply reply) {
                                                   arguments = given;
                                                   boost::json::array paths;
                                                   for (const QString& path : picked)
                                                       paths.emplace_back(path.toStdString());
                                                   reply(engine::MethodResult::success(std::move(paths)));
                                               });
    }
    ~FakePicker() { channels::messenger().setMethodHandler(plugins::kFileSelectorChannel, {}); }
};

QString makeFile(const testsupport::World& world, const QString& name, const QByteArray& bytes = "bytes")
{
    const QString path = world.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace
