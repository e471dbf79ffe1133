#pragma once
// The public pages a quote's recipient reaches from the e-mail's link.
#include "http/request.hpp"

namespace vessra {

// GET: the quote and a form that asks the recipient to confirm; answers nothing, so a mail
// scanner that follows the link cannot accept or decline for the client.
void showResponsePage(RequestContext& ctx);
// POST (the form): records the first answer; a later one changes nothing.
void answerQuote(RequestContext& ctx);

}  // namespace vessra
