// Reading the service's reply envelope: { success, message, data, errors }.
import { isObject } from '@/core/lib/reply';
import { ApiError } from './http';

/** The reply body carried by a failure (an ApiError's text, or an unsuccessful reply itself). */
function failureBody(error: unknown): unknown {
  if (error instanceof ApiError) {
    try {
      return JSON.parse(error.body || error.message);
    } catch {
      return undefined;
    }
  }
  return error instanceof Error ? undefined : error;
}

/**
 * The field messages of a refused write: the service's 422 `errors` object ({field: [messages]})
 * as {field: first message}. Empty when the failure names no fields.
 */
export function fieldErrors(error: unknown): Record<string, string> {
  const body = failureBody(error);
  const errors = isObject(body) ? body.errors : undefined;
  if (!isObject(errors)) return {};
  const result: Record<string, string> = {};
  for (const [field, messages] of Object.entries(errors)) {
    const first = Array.isArray(messages) ? messages.find((m) => typeof m === 'string' && m) : messages;
    if (typeof first === 'string' && first) result[field] = first;
  }
  return result;
}

/** Whether the reply says it succeeded. */
export function isSuccess(reply: unknown): boolean {
  return isObject(reply) && reply.success === true;
}

function replyMessage(reply: unknown, fallback: string): string {
  return isObject(reply) && typeof reply.message === 'string' && reply.message ? reply.message : fallback;
}

/** The reply when it says it succeeded; else throws its own message (or `fallback`). */
export function requireSuccess<R>(reply: R, fallback: string): R {
  if (isSuccess(reply)) return reply;
  throw new Error(replyMessage(reply, fallback));
}

/** The reply unless it says it failed (an empty 204 is a success); else throws its own message. */
export function rejectRefusal<R>(reply: R, fallback: string): R {
  if (isObject(reply) && reply.success === false) throw new Error(replyMessage(reply, fallback));
  return reply;
}
