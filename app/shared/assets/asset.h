#pragma once
// A compiled-in asset by name (see asset_names.h): its resource path as the screens write it
// ("assets/icons/fax/send.png"). It stands wherever an asset path is taken (the loaders of
// widgets/container/asset_image.h, an icon path in a table); data() gives the path as a C string.

#include <QString>

namespace assets {

class Asset {
public:
    constexpr explicit Asset(const char* path)
        : path_(path)
    {
    }

    QString path() const { return QString::fromLatin1(path_); }
    constexpr const char* data() const { return path_; }
    operator QString() const { return path(); }

private:
    const char* path_;
};

} // namespace assets
