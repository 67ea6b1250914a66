#pragma once
// One accessor on the option file.
#include <wx/string.h>

class DomainProduct {
  public:
    virtual ~DomainProduct();

    // A copy of kOption's support page address; empty before kOption exists.
    static wxString GetProductSupportUrl();
};
