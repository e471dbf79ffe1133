// The credit notes issued against one invoice, on its details view.
import { useNavigate } from 'react-router';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import type { CreditNote } from './api';

export default function InvoiceCreditNotesCard({ notes, currency }: { notes: CreditNote[]; currency: string }) {
  const navigate = useNavigate();
  if (notes.length === 0) return null;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Credit Notes</CardTitle>
      </CardHeader>
      <CardContent>
        <ul className="space-y-2 text-sm" aria-label="Credit notes of this invoice">
          {notes.map((n) => (
            <li key={n.id} className="flex flex-wrap items-center justify-between gap-2">
              <span className={n.status === 'void' ? 'line-through' : undefined}>
                <Button variant="link" className="h-auto p-0" onClick={() => navigate(`/billing/credit-notes/${n.id}`)}>
                  {n.credit_number}
                </Button>{' '}
                · {formatDate(n.credit_date)} · {n.reason}
              </span>
              <span>
                {formatMoney(n.total_amount, currency)}
                {n.status === 'void' ? ' (void)' : ''}
              </span>
            </li>
          ))}
        </ul>
      </CardContent>
    </Card>
  );
}
