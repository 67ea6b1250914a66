/*
 * Gives callers the support address read from the option file.
 */
#include "src/foundation/domain_product.h"

#include "src/foundation/domain_option.h"

DomainProduct::~DomainProduct() = default;

wxString DomainProduct::GetProductSupportUrl() {
    return kOption != nullptr ? kOption->supportUrl : wxString();
}
