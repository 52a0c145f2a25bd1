// The network commands, in table order: the one list from which the table's names
// (kNetworkCommandNames) and its entries (outbound/network_command_table.cpp) are made. The
// command NAME runs outbound::body_NAME, so a name without a body does not compile.
#pragma once

#define QUORVEL_NETWORK_COMMANDS(X) \
  X(llm_stream)                     \
  X(llm_call)                       \
  X(fetch_text)                     \
  X(weread_call)                    \
  X(payment_create_order)           \
  X(payment_get_order)              \
  X(image_generate)                 \
  X(image_style_transfer)
