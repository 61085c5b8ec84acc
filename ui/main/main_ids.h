// Control and command ids of the main window; the menu commands share the
// ids of the buttons that do the same. wx takes menu ids below 0x7FFF, so
// the menu-only commands (32772 and up in the resource script) sit 10000 lower.
#pragma once

namespace ui {

enum MainId {
    kIdAddFiles = 1003,
    kIdAddFolder = 1004,
    kIdRemoveSelected = 1005,
    kIdRemoveAll = 1006,
    kIdPicturePreview = 1014,
    kIdStatus = 1026,
    kIdDestLabel = 1035,
    kIdDestination = 1036,
    kIdOptions = 1037,
    kIdBrowse = 1038,
    kIdStart = 1040,
    kIdOffer = 1041,
    kIdProgress = 1071,
    kIdFolderStructure = 1119,
    kIdFileCount = 1120,
    kIdFileList = 1125,
    kIdViewThumbs = 1128,
    kIdViewLarge = 1129,
    kIdViewSmall = 1130,
    kIdViewList = 1131,
    kIdViewDetails = 1132,
    kIdTab = 1134,
    kIdStatementPreview = 1600,
    kIdExit = 22772,
    kIdHelpContents = 22776,
    kIdAbout = 22778,
    kIdSendFeedback = 22787,
    kIdCheckUpdates = 22791,
    kIdSoftwareDeals = 22816,
    kIdTodaysOffer = 22819,
    kIdNewsletter = 22820,
    kIdProducts = 22821,
    kIdSupport = 22822,
    kIdSendLog = 22995,
};

}  // namespace ui
