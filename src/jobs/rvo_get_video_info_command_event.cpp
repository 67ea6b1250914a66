/*
 * Clone copies the whole event, so title, picture path, link lists and status survive the
 * toolkit's copying.
 */
#include "src/jobs/rvo_get_video_info_command_event.h"

RvoGetVideoInfoCommandEvent::RvoGetVideoInfoCommandEvent(int eventType, int id)
    : wxCommandEvent(eventType, id) {}

RvoGetVideoInfoCommandEvent::~RvoGetVideoInfoCommandEvent() = default;

wxEvent* RvoGetVideoInfoCommandEvent::Clone() const {
    return new RvoGetVideoInfoCommandEvent(*this);
}
