// The lines of the "Bill To" block of a client record.
import type { Client } from '@/sales/clients/clientRules';

const trimmed = (value: string | number) => String(value).trim();

export function billToLines(client: Client | null | undefined): string[] {
  if (!client) return ['—'];
  const person = `${client.first_name} ${client.last_name}`.trim();
  const lines = [trimmed(client.company) || person || '—'];
  if (trimmed(client.email)) lines.push(trimmed(client.email));
  if (trimmed(client.phone)) lines.push(`Phone: ${trimmed(client.phone)}`);
  lines.push(`Client No: ${client.id}`);
  const place = [client.city, client.state, client.zip_code].map(trimmed).filter(Boolean).join(', ');
  for (const line of [trimmed(client.address), place, trimmed(client.country)]) {
    if (line) lines.push(line);
  }
  return lines;
}
