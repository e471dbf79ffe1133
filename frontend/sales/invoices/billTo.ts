// The lines of the "Bill To" block, from whichever address fields a client record carries.
import type { Client } from '@/sales/clients/clientRules';

const field = (client: Client, ...names: string[]) => {
  for (const name of names) {
    const value = client[name];
    if (value !== undefined && value !== null && String(value).trim() !== '') return String(value).trim();
  }
  return '';
};

export function billToLines(client: Client | null | undefined, companyFirst = false): string[] {
  if (!client) return ['—'];
  const person = `${client.first_name ?? ''} ${client.last_name ?? ''}`.trim();
  const name =
    (companyFirst ? field(client, 'company', 'company_name') : field(client, 'company_name', 'company')) || person || '—';
  const lines = [name];
  const email = field(client, 'email', 'contact_email');
  if (email) lines.push(email);
  const phone = field(client, 'phone', 'phone_number', 'contact_phone');
  if (phone) lines.push(`Phone: ${phone}`);
  const number = field(client, 'customer_number', 'client_number', 'number', 'id');
  if (number) lines.push(`Client No: ${number}`);
  const place = [field(client, 'city'), field(client, 'state', 'region'), field(client, 'postal_code', 'zip', 'zip_code')]
    .filter(Boolean)
    .join(', ');
  for (const line of [
    field(client, 'address_line1', 'address1', 'address'),
    field(client, 'address_line2', 'address2'),
    place,
    field(client, 'country'),
  ]) {
    if (line) lines.push(line);
  }
  return lines;
}
