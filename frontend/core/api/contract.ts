/**
 * The service's replies as the contract in service/contract/openapi.json describes them. The
 * types are generated from that document (`npm run contract:types`); feature API modules read
 * replies through `replyData` and hand typed records to views, which never see an envelope.
 */
import { isObject } from '@/core/lib/reply';
import type { components, operations } from './generated/contract';

type Schemas = components['schemas'];
export type Client = Schemas['Client'];
export type Invoice = Schemas['Invoice'];
export type InvoiceItem = Schemas['InvoiceItem'];
export type InvoicePayment = Schemas['Payment'];
export type Quote = Schemas['Quote'];
export type QuoteItem = Schemas['QuoteItem'];
export type Employee = Schemas['Employee'];
export type PayrollRun = Schemas['PayrollRun'];
export type Payslip = Schemas['Payslip'];
export type PayslipLine = Schemas['PayslipLine'];
export type Pagination = Schemas['Pagination'];
export type SigningEvent = Schemas['SigningEvent'];
export type PolicyBatch = Schemas['PolicyBatch'];
export type Emp201Return = Schemas['Emp201'];
export type Emp201Summary = Schemas['Emp201Summary'];
export type Emp201Figures = Schemas['Emp201Figures'];
export type Emp501Reconciliation = Schemas['Emp501Reconciliation'];

export type OperationId = keyof operations;

type Responses<Op extends OperationId> = operations[Op]['responses'];
type SuccessBody<Op extends OperationId> = {
  [Status in keyof Responses<Op>]: Responses<Op>[Status] extends { content: { 'application/json': infer Body } } ? Body : never;
}[keyof Responses<Op>];

/** What an operation's success reply carries under `data`. */
export type ReplyData<Op extends OperationId> = SuccessBody<Op> extends { data: infer Data } ? Data : never;

/** One page of a list and how many there are in all. */
export interface Page<T> {
  items: T[];
  total: number;
  pagination: Pagination;
}

/**
 * The `data` of a successful reply to `operation`. A reply that says it failed, or carries no
 * data, throws with the reply's own message (or `fallback`): callers show it where the user acted.
 */
export async function replyData<Op extends OperationId>(
  _operation: Op,
  pending: Promise<unknown>,
  fallback: string,
): Promise<ReplyData<Op>> {
  const reply = await pending;
  if (isObject(reply) && reply.success === true && isObject(reply.data)) return reply.data as ReplyData<Op>;
  const message = isObject(reply) && typeof reply.message === 'string' && reply.message ? reply.message : fallback;
  throw new Error(message);
}

/**
 * A write whose reply carries nothing the caller reads (a mail sent, a payment recorded): the
 * reply's own message, or `done`. A refusal throws with its message (or `fallback`).
 */
export async function replyOutcome(pending: Promise<unknown>, fallback: string, done: string): Promise<string> {
  const reply = await pending;
  const message = isObject(reply) && typeof reply.message === 'string' && reply.message ? reply.message : '';
  if (isObject(reply) && reply.success === false) throw new Error(message || fallback);
  return message || done;
}
