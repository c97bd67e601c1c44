#pragma once
// The picture of an employee note in full, zoomable, with the bar's usual close mark.

#include "widgets/media/image_detail_page.h"

namespace staff {

class ImageDetailScreen final : public ImageDetailPage {
    Q_OBJECT
public:
    explicit ImageDetailScreen(QString imageSrc, QWidget* parent = nullptr)
        : ImageDetailPage(std::move(imageSrc), QColor(), parent)
    {
    }
};

} // namespace staff
