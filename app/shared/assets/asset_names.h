/*
 * Gives bundled icons and pictures constants that hold only a path, as a pointer to a string
 * literal; nothing is loaded here. Code picks a constant from icons or images and passes it on,
 * and Asset turns it into a QString where one is needed. An identifier is put together from folder
 * and file name in camel case, and within each namespace the constants stand in alphabetical order
 * of identifier. The array at the end repeats them in the same order, so a new asset needs both a
 * constant and an entry there.
 */
#pragma once
// The compiled-in assets by name (written by scripts/gen-asset-names.py from the .qrc files under
// app/; run it again when an asset is added). A name is checked when the code is compiled, and
// tests/ui/tst_asset_names.cpp checks that every name finds its resource.

#include "shared/assets/asset.h"

namespace assets {

namespace icons {
// Folder and file are joined, and a hyphen makes the next letter a capital:
// account/chevron-down.svg gives accountChevronDown. The braces are needed because Asset's
// constructor is explicit, so "= path" would not compile. The literal lives as long as the
// program, so the stored pointer stays valid.
inline constexpr Asset accountChevronDown{"assets/icons/account/chevron-down.svg"};
// The paths carry no ":/" in front. A Qt class given such a text directly would look for a file on
// the disk, so it has to go through a loader that knows these asset paths.
inline constexpr Asset accountChevronLeft{"assets/icons/account/chevron-left.svg"};
inline constexpr Asset accountChevronRight{"assets/icons/account/chevron-right.svg"};
inline constexpr Asset accountChevronUp{"assets/icons/account/chevron-up.svg"};
inline constexpr Asset accountLockReset{"assets/icons/account/lock-reset.svg"};
// A file that lies directly in assets/icons has no folder to add, so its name alone makes the
// identifier.
inline constexpr Asset addPlus{"assets/icons/add-plus.svg"};
// The number belongs to the file name and is not a position in a list: the numbering here starts
// at 3.
inline constexpr Asset decorationsDecoration3{"assets/icons/decorations/decoration-3.svg"};
inline constexpr Asset decorationsDecoration4{"assets/icons/decorations/decoration-4.svg"};
// The folder duotone-icons is shortened to duotone, and the subfolder follows before the file:
// code/done-circle.svg gives duotone, Code, DoneCircle. The path itself must keep the full folder
// name.
inline constexpr Asset duotoneCodeDoneCircle{"assets/icons/duotone-icons/code/done-circle.svg"};
inline constexpr Asset duotoneCodeSettings4{"assets/icons/duotone-icons/code/settings-4.svg"};
// Chat1, Chat5 and ChatSmile are three separate drawings, not states of one icon, so replacing one
// file leaves the other two as they were.
inline constexpr Asset duotoneCommunicationChat1{"assets/icons/duotone-icons/communication/chat-1.svg"};
inline constexpr Asset duotoneCommunicationChat5{"assets/icons/duotone-icons/communication/chat-5.svg"};
inline constexpr Asset duotoneCommunicationChatSmile{"assets/icons/duotone-icons/communication/chat-smile.svg"};
inline constexpr Asset duotoneCommunicationClipboardCheck{"assets/icons/duotone-icons/communication/clipboard-check.svg"};
inline constexpr Asset duotoneCommunicationClipboardList{"assets/icons/duotone-icons/communication/clipboard-list.svg"};
inline constexpr Asset duotoneCommunicationGroup{"assets/icons/duotone-icons/communication/group.svg"};
inline constexpr Asset duotoneCommunicationWrite{"assets/icons/duotone-icons/communication/write.svg"};
inline constexpr Asset duotoneDevicesCamera{"assets/icons/duotone-icons/devices/camera.svg"};
inline constexpr Asset duotoneDevicesVideoCamera{"assets/icons/duotone-icons/devices/video-camera.svg"};
inline constexpr Asset duotoneFilesUpload{"assets/icons/duotone-icons/files/upload.svg"};
inline constexpr Asset duotoneFilesUserFolder{"assets/icons/duotone-icons/files/user-folder.svg"};
inline constexpr Asset duotoneGeneralNotifications1{"assets/icons/duotone-icons/general/notifications-1.svg"};
inline constexpr Asset duotoneGeneralStar{"assets/icons/duotone-icons/general/star.svg"};
inline constexpr Asset duotoneGeneralTrash{"assets/icons/duotone-icons/general/trash.svg"};
// Another user.svg exists in the settings folder, under settingsUser. The folder part of the name
// keeps the two files apart, and changing one does not change the other.
inline constexpr Asset duotoneGeneralUser{"assets/icons/duotone-icons/general/user.svg"};
// The word comes twice because folder and file are both called home. The photographs home1 to
// home3 in the images namespace are different assets.
inline constexpr Asset duotoneHomeHome{"assets/icons/duotone-icons/home/home.svg"};
inline constexpr Asset duotoneHomePicture{"assets/icons/duotone-icons/home/picture.svg"};
inline constexpr Asset duotoneMediaMovieLane2{"assets/icons/duotone-icons/media/movie-lane-2.svg"};
inline constexpr Asset duotoneNavigationArrowLeft{"assets/icons/duotone-icons/navigation/arrow-left.svg"};
inline constexpr Asset duotoneShoppingCart2{"assets/icons/duotone-icons/shopping/cart-2.svg"};
inline constexpr Asset duotoneShoppingPrice1{"assets/icons/duotone-icons/shopping/price-1.svg"};
inline constexpr Asset duotoneShoppingWallet{"assets/icons/duotone-icons/shopping/wallet.svg"};
inline constexpr Asset duotoneTextMenu{"assets/icons/duotone-icons/text/menu.svg"};
// Underscores are treated like hyphens when the identifier is made, in folder and file alike:
// employees_teams/availability_request.svg gives employeesTeamsAvailabilityRequest. The path keeps
// its underscores, and a hyphen in their place would name another file.
inline constexpr Asset employeesTeamsAvailabilityRequest{"assets/icons/employees_teams/availability_request.svg"};
inline constexpr Asset employeesTeamsEmployees{"assets/icons/employees_teams/employees.svg"};
inline constexpr Asset employeesTeamsTeams{"assets/icons/employees_teams/teams.svg"};
inline constexpr Asset employeesTeamsTimesheets{"assets/icons/employees_teams/timesheets.svg"};
// The icons of this folder are PNG bitmaps, while most others are SVG drawings. A bitmap has a
// fixed number of pixels and blurs when it is drawn larger than that, which an SVG does not.
inline constexpr Asset faxFail{"assets/icons/fax/fail.png"};
inline constexpr Asset faxFax{"assets/icons/fax/fax.png"};
inline constexpr Asset faxInProgress{"assets/icons/fax/in_progress.png"};
inline constexpr Asset faxNotification2{"assets/icons/fax/notification-2.png"};
inline constexpr Asset faxSend{"assets/icons/fax/send.png"};
inline constexpr Asset faxSuccess{"assets/icons/fax/success.png"};
inline constexpr Asset filterEmployee{"assets/icons/filter/employee.svg"};
// Here too the folder's word opens the file name, so filter/filter_name.svg gives Filter twice.
inline constexpr Asset filterFilterName{"assets/icons/filter/filter_name.svg"};
inline constexpr Asset filterFormAndTo{"assets/icons/filter/form_and_to.svg"};
inline constexpr Asset filterSortingField{"assets/icons/filter/sorting_field.svg"};
inline constexpr Asset filterSortingType{"assets/icons/filter/sorting_type.svg"};
inline constexpr Asset filterStatus{"assets/icons/filter/status.svg"};
inline constexpr Asset filterTeam{"assets/icons/filter/team.svg"};
inline constexpr Asset leadsMail{"assets/icons/leads/mail.svg"};
inline constexpr Asset leadsPhone{"assets/icons/leads/phone.svg"};
// The folder is spelled with a capital L and its "-icons" ending is left out of the identifier. Qt
// resource paths are case-sensitive, so "leave-icons" in the path would find nothing.
inline constexpr Asset leaveAnnualLeave{"assets/icons/Leave-icons/annual_leave.svg"};
inline constexpr Asset leaveBusiness{"assets/icons/Leave-icons/business.svg"};
inline constexpr Asset leaveEmergencyLeave{"assets/icons/Leave-icons/emergency_leave.svg"};
inline constexpr Asset leaveParentalLeave{"assets/icons/Leave-icons/parental_leave.svg"};
inline constexpr Asset leavePublicHoliday{"assets/icons/Leave-icons/public_holiday.svg"};
inline constexpr Asset leaveSickDay{"assets/icons/Leave-icons/sick_day.svg"};
inline constexpr Asset leaveTrainingWorkshop{"assets/icons/Leave-icons/training_workshop.svg"};
inline constexpr Asset leaveUnpaidLeave{"assets/icons/Leave-icons/unpaid_leave.svg"};
// Log is the first word of the file name and not a folder; this is a bitmap directly under
// assets/icons.
inline constexpr Asset logConfigurations{"assets/icons/log-configurations.png"};
// The names starting with material stand for files. They cannot replace a ui::MaterialIcon value,
// which is what ui::materialIcon() and ui::materialPixmap() are given elsewhere, because an Asset
// converts to a string only.
inline constexpr Asset materialArchive{"assets/icons/material/archive.svg"};
inline constexpr Asset materialCalendarMonth{"assets/icons/material/calendar-month.svg"};
inline constexpr Asset materialCheckBox{"assets/icons/material/check-box.svg"};
inline constexpr Asset materialCheckBoxBlank{"assets/icons/material/check-box-blank.svg"};
inline constexpr Asset materialChevronForward{"assets/icons/material/chevron-forward.svg"};
inline constexpr Asset materialCopy{"assets/icons/material/copy.svg"};
inline constexpr Asset materialDelete{"assets/icons/material/delete.svg"};
inline constexpr Asset materialDownload{"assets/icons/material/download.svg"};
inline constexpr Asset materialError{"assets/icons/material/error.svg"};
inline constexpr Asset materialFilterList{"assets/icons/material/filter-list.svg"};
inline constexpr Asset materialLogin{"assets/icons/material/login.svg"};
inline constexpr Asset materialNotificationsOff{"assets/icons/material/notifications-off.svg"};
// Pause and PauseCircle are two files; the longer name is not a variant made from the shorter one
// at run time.
inline constexpr Asset materialPause{"assets/icons/material/pause.svg"};
inline constexpr Asset materialPauseCircle{"assets/icons/material/pause-circle.svg"};
inline constexpr Asset materialPlay{"assets/icons/material/play.svg"};
inline constexpr Asset materialShare{"assets/icons/material/share.svg"};
inline constexpr Asset materialStickyNote{"assets/icons/material/sticky-note.svg"};
inline constexpr Asset materialStopCircle{"assets/icons/material/stop-circle.svg"};
inline constexpr Asset materialTaskDone{"assets/icons/material/task-done.svg"};
inline constexpr Asset materialTouchApp{"assets/icons/material/touch-app.svg"};
inline constexpr Asset materialVisibility{"assets/icons/material/visibility.svg"};
inline constexpr Asset selectedFile{"assets/icons/selected-file.svg"};
// The spaces on both sides of the hyphen and the capitals are part of the folder's name and have
// to stay in the path exactly so; the identifier shows only settings.
inline constexpr Asset settingsInfoCircle{"assets/icons/Icons - Settings/info-circle.svg"};
// Capitals in file names differ inside this folder: Policy.svg and Translation.svg have one,
// info-circle.svg and user.svg do not. The identifiers hide this, so copy the spelling from the
// path and not from the name.
inline constexpr Asset settingsPolicy{"assets/icons/Icons - Settings/Policy.svg"};
inline constexpr Asset settingsTranslation{"assets/icons/Icons - Settings/Translation.svg"};
inline constexpr Asset settingsUser{"assets/icons/Icons - Settings/user.svg"};
} // namespace icons

namespace images {
// The files are named by a number alone, and a C++ identifier cannot start with a digit, so the
// folder supplies the start: home/1.jpeg gives home1. The extension is .jpeg here and .jpg for the
// next two, and the path must match it.
inline constexpr Asset home1{"assets/images/home/1.jpeg"};
inline constexpr Asset home2{"assets/images/home/2.jpg"};
inline constexpr Asset home3{"assets/images/home/3.jpg"};
} // namespace images

// Every name above, for the check of the catalogue.
inline constexpr Asset all[] = {
    icons::accountChevronDown,
    icons::accountChevronLeft,
    icons::accountChevronRight,
    icons::accountChevronUp,
    icons::accountLockReset,
    icons::addPlus,
    icons::decorationsDecoration3,
    icons::decorationsDecoration4,
    icons::duotoneCodeDoneCircle,
    icons::duotoneCodeSettings4,
    icons::duotoneCommunicationChat1,
    icons::duotoneCommunicationChat5,
    icons::duotoneCommunicationChatSmile,
    icons::duotoneCommunicationClipboardCheck,
    icons::duotoneCommunicationClipboardList,
    icons::duotoneCommunicationGroup,
    icons::duotoneCommunicationWrite,
    icons::duotoneDevicesCamera,
    icons::duotoneDevicesVideoCamera,
    icons::duotoneFilesUpload,
    icons::duotoneFilesUserFolder,
    icons::duotoneGeneralNotifications1,
    icons::duotoneGeneralStar,
    icons::duotoneGeneralTrash,
    icons::duotoneGeneralUser,
    icons::duotoneHomeHome,
    icons::duotoneHomePicture,
    icons::duotoneMediaMovieLane2,
    icons::duotoneNavigationArrowLeft,
    icons::duotoneShoppingCart2,
    icons::duotoneShoppingPrice1,
    icons::duotoneShoppingWallet,
    icons::duotoneTextMenu,
    icons::employeesTeamsAvailabilityRequest,
    icons::employeesTeamsEmployees,
    icons::employeesTeamsTeams,
    icons::employeesTeamsTimesheets,
    icons::faxFail,
    icons::faxFax,
    icons::faxInProgress,
    icons::faxNotification2,
    icons::faxSend,
    icons::faxSuccess,
    icons::filterEmployee,
    icons::filterFilterName,
    icons::filterFormAndTo,
    icons::filterSortingField,
    icons::filterSortingType,
    icons::filterStatus,
    icons::filterTeam,
    icons::leadsMail,
    icons::leadsPhone,
    icons::leaveAnnualLeave,
    icons::leaveBusiness,
    icons::leaveEmergencyLeave,
    icons::leaveParentalLeave,
    icons::leavePublicHoliday,
    icons::leaveSickDay,
    icons::leaveTrainingWorkshop,
    icons::leaveUnpaidLeave,
    icons::logConfigurations,
    icons::materialArchive,
    icons::materialCalendarMonth,
    icons::materialCheckBox,
    icons::materialCheckBoxBlank,
    icons::materialChevronForward,
    icons::materialCopy,
    icons::materialDelete,
    icons::materialDownload,
    icons::materialError,
    icons::materialFilterList,
    icons::materialLogin,
    icons::materialNotificationsOff,
    icons::materialPause,
    icons::materialPauseCircle,
    icons::materialPlay,
    icons::materialShare,
    icons::materialStickyNote,
    icons::materialStopCircle,
    icons::materialTaskDone,
    icons::materialTouchApp,
    icons::materialVisibility,
    icons::selectedFile,
    icons::settingsInfoCircle,
    icons::settingsPolicy,
    icons::settingsTranslation,
    icons::settingsUser,
    images::home1,
    images::home2,
    images::home3,
};

} // namespace assets
