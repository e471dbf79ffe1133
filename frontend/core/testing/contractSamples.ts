// Real replies the service's contract test recorded (service/contract/samples/), for tests that
// need a record exactly as the service sends it.
import type { OperationId, ReplyData } from '@/core/api/contract';

const samples = import.meta.glob<unknown>('../../../service/contract/samples/*.json', { eager: true, import: 'default' });

/** The whole recorded reply of `operation` (envelope included), a fresh copy each time. */
export function sampleReply(operation: OperationId): unknown {
  const reply = samples[`../../../service/contract/samples/${operation}.json`];
  if (reply === undefined) throw new Error(`No recorded reply for ${operation}`);
  return structuredClone(reply);
}

/** The recorded reply's `data`. */
export function sampleData<Op extends OperationId>(operation: Op): ReplyData<Op> {
  return (sampleReply(operation) as { data: ReplyData<Op> }).data;
}
