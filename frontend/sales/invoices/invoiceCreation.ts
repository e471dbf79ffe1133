// Creating an invoice: a typed number someone else took meanwhile gives way, once, to the next
// number of the business's series, and the form is kept throughout.
import { ApiError } from '@/core/api';
import type { CreateForm } from './invoiceForms';

const isDuplicateNumber = (error: unknown) => error instanceof ApiError && error.status === 409;

/**
 * Sends the form; on a 409 (the typed number is in use) sends it again without a number, so the
 * service takes the next of the series, and reports the number the invoice got.
 */
export async function createWithFreshNumber<R extends { invoice_number: string }>(
  form: CreateForm,
  send: (form: CreateForm) => Promise<R>,
  onNewNumber: (number: string) => void,
): Promise<R> {
  try {
    return await send(form);
  } catch (error) {
    if (!isDuplicateNumber(error) || form.invoice_number.trim() === '') throw error;
    const created = await send({ ...form, invoice_number: '' });
    onNewNumber(created.invoice_number);
    return created;
  }
}
