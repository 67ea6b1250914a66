#pragma once
// One download task as the configuration file stores it and as the New Task
// dialog hands it to the task window. A plain value: copied, never shared
// between threads.
#include <wx/string.h>

class VideoInfo {
  public:
    VideoInfo() = default;
    VideoInfo(const VideoInfo&) = default;
    VideoInfo& operator=(const VideoInfo&) = default;
    ~VideoInfo() = default;

    // The field names are the attribute names of a task in the configuration file.
    wxString Website;  // the video page the task was made from
    wxString Name;     // file name without type text and extension
    wxString Image;    // preview picture, a file in the per-user TempJpg folder
    wxString Url;      // the direct media link that is downloaded
    wxString Type;     // format label, plus "(n)" when a number keeps the file name unique
    wxString Suffix;   // file extension with its dot
    wxString Output;   // output folder
    wxString Process;  // saved progress: percentage, ":" and text ("100:Finished"); empty before
                       // any report
};
