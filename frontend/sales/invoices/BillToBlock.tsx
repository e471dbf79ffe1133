import type { Client } from '@/sales/clients/clientRules';
import { billToLines } from './billTo';

/** The "Bill To" block of an invoice or quote preview. */
export default function BillToBlock({ client }: { client: Client | null | undefined }) {
  const lines = billToLines(client);
  return (
    <div className="text-sm" data-testid="bill-to">
      {lines.map((line, index) => (
        <p key={index} className={index === 0 ? 'font-medium' : 'text-muted-foreground'}>
          {line}
        </p>
      ))}
    </div>
  );
}
