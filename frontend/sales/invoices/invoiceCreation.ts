// Creating an invoice: a number someone else took meanwhile is replaced once, never shared.
import { ApiError } from '@/core/api';
import type { CreateForm } from './invoiceForms';
import { newInvoiceNumber } from './invoiceRules';

const isDuplicateNumber = (error: unknown) => error instanceof ApiError && error.status === 409;

/** Sends the form; on a 409 (number in use) takes a fresh number, reports it, and tries once more. */
export async function createWithFreshNumber<R>(
  form: CreateForm,
  send: (form: CreateForm) => Promise<R>,
  onNewNumber: (number: string) => void,
  now: () => number = Date.now,
): Promise<R> {
  try {
    return await send(form);
  } catch (error) {
    if (!isDuplicateNumber(error)) throw error;
    const fresh = { ...form, invoice_number: newInvoiceNumber(now(), form.invoice_number) };
    onNewNumber(fresh.invoice_number);
    return send(fresh);
  }
}
