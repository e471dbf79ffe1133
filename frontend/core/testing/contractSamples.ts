// Real replies the service's contract test recorded (service/contract/samples/), for tests that
// need a record exactly as the service sends it.
import { readFileSync } from 'node:fs';
import type { OperationId, ReplyData } from '@/core/api/contract';

/** The whole recorded reply of `operation` (envelope included). */
export function sampleReply(operation: OperationId): unknown {
  return JSON.parse(readFileSync(new URL(`../../../service/contract/samples/${operation}.json`, import.meta.url), 'utf8'));
}

/** The recorded reply's `data`. */
export function sampleData<Op extends OperationId>(operation: Op): ReplyData<Op> {
  return (sampleReply(operation) as { data: ReplyData<Op> }).data;
}
