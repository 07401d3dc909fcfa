#pragma once
// Where the program finds its resources and keeps its documents.
//
// Documents: "--documents DIR", else $VELMORATRIX_DOCUMENTS, else
// $XDG_DATA_HOME/velmoratrix, else ~/.local/share/velmoratrix.
// Bundle: "--bundle DIR", else $VELMORATRIX_BUNDLE, else the folder "bundle"
// beside the executable.

#include <string>

class AppPaths {
public:
    // The documents folder, created on first use.
    static std::string documentsDirectory();
    static void setDocumentsDirectory(const std::string& dir);
    // The documents folder joined with a name.
    static std::string documentPath(const std::string& name);

    // The bundle (resource) folder.
    static std::string bundleDirectory();
    static void setBundleDirectory(const std::string& dir);
    static std::string bundlePath(const std::string& name);

    // Folder of the running executable.
    static std::string executableDirectory();
};
