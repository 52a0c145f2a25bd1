/* The interface between a host program and quorvel-network.so: plain C records, byte spans and
 * function pointers. No C++ object, exception or allocation passes it. What one side hands the
 * other is valid for the call only and copied by the receiver before it returns; every function
 * behind a pointer catches everything at its edge. So each side may carry a C++ runtime of its
 * own: the driver links its copy statically, the module uses the shared one. */
#ifndef QUORVEL_NETWORK_MODULE_ABI_H
#define QUORVEL_NETWORK_MODULE_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUORVEL_NETWORK_ABI_VERSION 2u

typedef struct quorvel_bytes {
  const char* data;
  size_t size;
} quorvel_bytes;

/* Takes a copy of a text. `put` never fails toward its caller: a copy that could not be made is
 * remembered by the sink's owner, which fails the operation on its own side. */
typedef struct quorvel_text_sink {
  void* self;
  void (*put)(void* self, quorvel_bytes text);
} quorvel_text_sink;

enum quorvel_json_kind {
  QUORVEL_JSON_NULL = 0,
  QUORVEL_JSON_BOOLEAN = 1,
  QUORVEL_JSON_SIGNED = 2,
  QUORVEL_JSON_UNSIGNED = 3,
  QUORVEL_JSON_FLOAT = 4,
  QUORVEL_JSON_STRING = 5,
  QUORVEL_JSON_ARRAY = 6,
  QUORVEL_JSON_OBJECT = 7,
};

/* One value of a JSON tree laid out in preorder: an array or object is followed by its `count`
 * children, each with its own children after it. */
typedef struct quorvel_json_node {
  uint32_t kind;
  uint32_t at; /* the byte offset in the parsed text, UINT32_MAX for none */
  int32_t boolean;
  int64_t signed_value;
  uint64_t unsigned_value;
  double float_value;
  quorvel_bytes text; /* STRING: the value; FLOAT: the source text */
  quorvel_bytes key;  /* the member's key when the parent is an object */
  size_t count;       /* ARRAY, OBJECT: the number of children */
} quorvel_json_node;

typedef struct quorvel_store_entry {
  quorvel_bytes service;
  quorvel_bytes account;
} quorvel_store_entry;

/* What a store operation reports, filled in by the store: the secret read, or a store error of
 * the kind numbered as credentials::StoreErrorKind with its two texts. */
typedef struct quorvel_store_reply {
  int32_t has_secret;
  int32_t has_error;
  uint32_t error_kind;
  quorvel_text_sink secret;
  quorvel_text_sink detail;
  quorvel_text_sink limit_or_reason;
  quorvel_text_sink failure; /* why the operation gave no result at all */
} quorvel_store_reply;

/* A credential store. Each operation returns 0 with `reply` filled in, or 1 when it gave no
 * result (it threw), with the reason put into reply->failure. A null `read` means no store. */
typedef struct quorvel_credential_store {
  void* self;
  int32_t (*write)(void* self, const quorvel_store_entry* entry, quorvel_bytes secret,
                   quorvel_store_reply* reply);
  int32_t (*read)(void* self, const quorvel_store_entry* entry, quorvel_store_reply* reply);
  int32_t (*remove)(void* self, const quorvel_store_entry* entry, quorvel_store_reply* reply);
} quorvel_credential_store;

/* What the host lends a command while it runs, on the thread that runs it. */
typedef struct quorvel_network_host {
  void* self;
  quorvel_bytes weread_gateway; /* empty: the built-in gateway */
  quorvel_bytes ca_pem;         /* empty: the system CA store */
  double time_scale;
  /* Null: events go nowhere. Sends one event with a JSON payload. `taken(taken_arg)` is called
   * exactly once, from any thread and possibly after the command has ended, when the host has
   * handed the event on or dropped it, also when sending fails. Returns 0, or 1 with the reason
   * put into `failure`. */
  int32_t (*emit_event)(void* self, quorvel_bytes name, quorvel_bytes payload,
                        void (*taken)(void* taken_arg), void* taken_arg, quorvel_text_sink failure);
  /* Null: the command's thread sleeps. Returns 0, or 1 with the reason put into `failure`. */
  int32_t (*pause_task)(void* self, int64_t milliseconds, quorvel_text_sink failure);
  quorvel_credential_store credentials;
} quorvel_network_host;

typedef struct quorvel_network_call {
  quorvel_bytes command;
  const quorvel_json_node* args; /* the argument value's nodes */
  size_t arg_nodes;
  int32_t raw_payload;
  const quorvel_network_host* host;
} quorvel_network_call;

typedef struct quorvel_network_answer {
  int32_t ok;             /* set by the module: 1 for a JSON value, 0 for a rejection */
  quorvel_text_sink text; /* the value's JSON text or the rejection's message */
} quorvel_network_answer;

enum quorvel_network_run {
  QUORVEL_NETWORK_ANSWERED = 0,
  QUORVEL_NETWORK_UNKNOWN_COMMAND = 1,
};

typedef struct quorvel_network_module {
  uint32_t abi_version;
  uint32_t record_sizes; /* quorvel_network_record_sizes() of the module's build */
  /* Runs one network command to its end on the calling thread and fills in `answer`. */
  int32_t (*run_command)(const quorvel_network_call* call, quorvel_network_answer* answer);
  quorvel_credential_store system_store; /* the Secret Service */
} quorvel_network_module;

/* A check of the records' layout, compared by the host against its own. */
static inline uint32_t quorvel_network_record_sizes(void) {
  return (uint32_t)(sizeof(quorvel_json_node) + 3 * sizeof(quorvel_store_reply) +
                    5 * sizeof(quorvel_network_host) + 7 * sizeof(quorvel_network_call) +
                    11 * sizeof(quorvel_network_answer) + 13 * sizeof(quorvel_network_module));
}

/* The module's one exported symbol. */
const quorvel_network_module* quorvel_network_entry(void);

#ifdef __cplusplus
}
#endif

#endif
