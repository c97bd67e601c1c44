/*
 * Turns a ChatIcon and a colour into a QIcon by looking up an outline and handing both to
 * ui::outlineIcon(). The outlines are SVG path texts: capital letters give absolute positions,
 * small letters steps from the current point, and "z" closes a part. They carry no colour, so one
 * outline serves any tint. A new icon needs an enumerator in the header and a case here.
 */
#include "modules/chatV2/chat_icons.h"

#include "ui/icons.h"

namespace {

// Outlines on a 24 by 24 grid.
const char* pathOf(ChatIcon icon)
{
    // There is no default case, so a compiler with switch warnings on can report an enumerator
    // that has no outline.
    switch (icon) {
    case ChatIcon::AttachFile:
        // Adjacent literals are joined without a separator, so the space before a closing quote
        // counts: here "1-1 " and "1s-1" must read as -1 and 1, and without the space they would
        // become -11.
        return "M16.5 6v11.5c0 2.21-1.79 4-4 4s-4-1.79-4-4V5c0-1.38 1.12-2.5 2.5-2.5s2.5 1.12 2.5 2.5v10.5c0 .55-.45 1-1 "
               "1s-1-.45-1-1V6H10v9.5c0 1.38 1.12 2.5 2.5 2.5s2.5-1.12 2.5-2.5V5c0-2.21-1.79-4-4-4S7 2.79 7 5v12.5c0 3.04 2.46 "
               "5.5 5.5 5.5s5.5-2.46 5.5-5.5V6h-1.5z";
    case ChatIcon::CameraAlt:
        return "M12 15.2a3.2 3.2 0 1 0 0-6.4 3.2 3.2 0 0 0 0 6.4zM9 2L7.17 4H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h16c1.1 0 "
               "2-.9 2-2V6c0-1.1-.9-2-2-2h-3.17L15 2H9zm3 15c-2.76 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5z";
    case ChatIcon::Chat:
        // The bubble is drawn in one direction and the three bars of text in the other, so the
        // bars come out as holes under either common fill rule.
        return "M20 2H4c-1.1 0-1.99.9-1.99 2L2 22l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM6 9h12v2H6V9zm8 5H6v-2h8v2zm4-6H6V6h12v2z";
    case ChatIcon::ContentCopy:
        return "M16 1H4c-1.1 0-2 .9-2 2v14h2V3h12V1zm3 4H8c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h11c1.1 0 2-.9 "
               "2-2V7c0-1.1-.9-2-2-2zm0 16H8V7h11v14z";
    case ChatIcon::Description:
        return "M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm2 16H8v-2h8v2zm0-4H8v-2h8v2zm-3-5V3.5L18.5 "
               "9H13z";
    case ChatIcon::Edit:
        return "M3 17.25V21h3.75L17.81 9.94l-3.75-3.75L3 17.25zM20.71 7.04c.39-.39.39-1.02 0-1.41l-2.34-2.34c-.39-.39-1.02-.39-1.41 "
               "0l-1.83 1.83 3.75 3.75 1.83-1.83z";
    case ChatIcon::EmojiEmotions:
        return "M11.99 2C6.47 2 2 6.48 2 12s4.47 10 9.99 10C17.52 22 22 17.52 22 12S17.52 2 11.99 2zM12 20c-4.42 0-8-3.58-8-8s3.58-8 "
               "8-8 8 3.58 8 8-3.58 8-8 8zm3.5-9c.83 0 1.5-.67 1.5-1.5S16.33 8 15.5 8 14 8.67 14 9.5s.67 1.5 1.5 1.5zm-7 0c.83 0 "
               "1.5-.67 1.5-1.5S9.33 8 8.5 8 7 8.67 7 9.5 7.67 11 8.5 11zm3.5 6.5c2.33 0 4.31-1.46 5.11-3.5H6.89c.8 2.04 2.78 3.5 5.11 "
               "3.5z";
    case ChatIcon::InsertDriveFile:
        return "M6 2c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6H6zm7 7V3.5L18.5 9H13z";
    case ChatIcon::Photo:
        return "M21 19V5c0-1.1-.9-2-2-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2zM8.5 13.5l2.5 3.01L14.5 12l4.5 6H5l3.5-4.5z";
    case ChatIcon::Send:
        // Number pairs after an "L" go on drawing lines: from 2.01,21 to 23,12, 2.01,3 and 2,10,
        // then by steps to the inner point 17,12 and to 2,14.
        return "M2.01 21L23 12 2.01 3 2 10l15 2-15 2z";
    case ChatIcon::WifiOff:
        return "M23.64 7c-.45-.34-4.93-4-11.64-4-1.5 0-2.89.19-4.15.48L18.18 13.8 23.64 7zm-6.6 8.22L3.27 1.44 2 2.72l2.05 2.06C1.91 "
               "5.76.59 6.82.36 7l11.63 14.49.01.01.01-.01 3.9-4.86 3.32 3.32 1.27-1.27-3.46-3.46z";
    case ChatIcon::BrokenImage:
        return "M21 5v6.59l-3-3.01-4 4.01-4-4-4 4-3-3.01V5c0-1.1.9-2 2-2h14c1.1 0 2 .9 2 2zm-3 6.42l3 3.01V19c0 1.1-.9 2-2 "
               "2H5c-1.1 0-2-.9-2-2v-6.58l3 2.99 4-4 4 4 4-3.99z";
    case ChatIcon::Delete:
        return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z";
    case ChatIcon::Download:
        // Two closed parts: the arrow, whose tip is at 12,16, and below it a bar from 5,18 to
        // 19,20.
        return "M19 9h-4V3H9v6H5l7 7 7-7zM5 18v2h14v-2H5z";
    case ChatIcon::ExitToApp:
        return "M10.09 15.59L11.5 17l5-5-5-5-1.41 1.41L12.67 11H3v2h9.67l-2.58 2.59zM19 3H5c-1.11 0-2 .9-2 2v4h2V5h14v14H5v-4H3v4c0 "
               "1.1.89 2 2 2h14c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-2z";
    case ChatIcon::GroupAdd:
        return "M8 10H5V7H3v3H0v2h3v3h2v-3h3v-2zm10 1c1.66 0 2.99-1.34 2.99-3S19.66 5 18 5c-.32 0-.63.05-.91.14.57.81.9 1.79.9 "
               "2.86s-.34 2.04-.9 2.86c.28.09.59.14.91.14zm-5 0c1.66 0 2.99-1.34 2.99-3S14.66 5 13 5c-1.66 0-3 1.34-3 3s1.34 3 3 "
               "3zm6.62 2.16c.83.73 1.38 1.66 1.38 2.84v2h3v-2c0-1.54-2.37-2.49-4.38-2.84zM13 13c-2 0-6 1-6 3v2h12v-2c0-2-4-3-6-3z";
    case ChatIcon::Mic:
        return "M12 14c1.66 0 2.99-1.34 2.99-3L15 5c0-1.66-1.34-3-3-3S9 3.34 9 5v6c0 1.66 1.34 3 3 3zm5.3-3c0 3-2.54 5.1-5.3 "
               "5.1S6.7 14 6.7 11H5c0 3.41 2.72 6.23 6 6.72V21h2v-3.28c3.28-.48 6-3.3 6-6.72h-1.7z";
    case ChatIcon::Pause:
        // After "z" the current point is back at the start of the part, 6,19, so "m8-14" begins
        // the second bar at 14,5. Changing the first start point would move both bars.
        return "M6 19h4V5H6v14zm8-14v14h4V5h-4z";
    case ChatIcon::PlayArrow:
        // A triangle from 8,5 down to 8,19 and across to 19,12.
        return "M8 5v14l11-7z";
    case ChatIcon::Star:
        return "M12 17.27L18.18 21l-1.64-7.03L22 9.24l-7.19-.61L12 2 9.19 8.63 2 9.24l5.46 4.73L5.82 21z";
    case ChatIcon::Add:
        return "M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z";
    case ChatIcon::ArrowForward:
        return "M10 6L8.59 7.41 13.17 12l-4.58 4.59L10 18l6-6z";
    case ChatIcon::ChatBubbleOutline:
        return "M20 2H4c-1.1 0-2 .9-2 2v18l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zm0 14H6l-2 2V4h16v12z";
    case ChatIcon::People:
        return "M16 11c1.66 0 2.99-1.34 2.99-3S17.66 5 16 5c-1.66 0-3 1.34-3 3s1.34 3 3 3zm-8 0c1.66 0 2.99-1.34 2.99-3S9.66 5 8 "
               "5C6.34 5 5 6.34 5 8s1.34 3 3 3zm0 2c-2.33 0-7 1.17-7 3.5V19h14v-2.5c0-2.33-4.67-3.5-7-3.5zm8 0c-.29 0-.62.02-.97.05 "
               "1.16.84 1.97 1.97 1.97 3.45V19h6v-2.5c0-2.33-4.67-3.5-7-3.5z";
    case ChatIcon::Wifi:
        return "M1 9l2 2c4.97-4.97 13.03-4.97 18 0l2-2C16.93 2.93 7.08 2.93 1 9zm8 8l3 3 3-3c-1.65-1.66-4.34-1.66-6 0zm-4-4l2 "
               "2c2.76-2.76 7.24-2.76 10 0l2-2C15.14 9.14 8.87 9.14 5 13z";
    }
    // Reached only by a value that matches no case, such as a number cast to ChatIcon. The result
    // is an empty text, not a null pointer.
    return "";
}

} // namespace

QIcon chatIcon(ChatIcon icon, const QColor& color)
{
    return ui::outlineIcon(pathOf(icon), color);
}
