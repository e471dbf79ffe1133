/**
 * A save refused because the record changed since it was loaded: the service answers 409 with
 * "This <thing> was changed elsewhere. Reload to see the latest version." Views keep the user's
 * unsaved input when they see one, show the message and offer a reload.
 */
import { ApiError, errorMessage } from './http';

const STALE_VERSION_TEXT = /was changed elsewhere\. Reload to see the latest version\./;

/** Whether a failed save was refused for being based on an older version of the record. */
export function isStaleVersion(error: unknown): boolean {
  if (error instanceof ApiError && error.status !== 409) return false;
  // Feature modules may rethrow the reply's message as a plain Error: the text still tells.
  return STALE_VERSION_TEXT.test(errorMessage(error, ''));
}
