/*
 * Defines the shared status words, flags and service table. Both lookup mark elements start at 1
 * (idle), and the table starts null.
 */
#include "src/jobs/job_states.h"

const wxString kNotDownload(wxT("NotDownload"));
const wxString kDownloading(wxT("Downloading"));
const wxString kDownloadPause(wxT("Pause"));
const wxString kDownloadFinished(wxT("Finished"));

std::atomic<bool> kLoadBreakForClose{false};
std::atomic<bool> kConvertBreakForClose{false};
std::atomic<int> kThreadFinished[2] = {{1}, {1}};

DownloadService* kDownloadService = nullptr;
