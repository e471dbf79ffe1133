import { useState } from 'react';
import { formatDate } from '@/core/lib/dates';
import { useEntity } from '@/core/lib/useEntity';
import { Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { remindersApi, stepLabel, type InvoiceReminder } from './api';

type Id = string | number;

const OUTCOME: Record<InvoiceReminder['outcome'], string> = {
  sending: 'Sending',
  sent: 'Sent',
  failed: 'Failed',
  skipped: 'Skipped',
};

const COLUMNS: DataColumn<InvoiceReminder>[] = [
  { header: 'Step', cell: (r) => stepLabel(r.step_days) },
  { header: 'Date', cell: (r) => formatDate(r.step_date) },
  { header: 'Outcome', cell: (r) => OUTCOME[r.outcome] ?? r.outcome },
  { header: 'To', cell: (r) => r.to_email || r.message },
];

/** The payment reminders this invoice was sent (or that were skipped), newest step first. */
export default function InvoiceRemindersCard({ portfolioId, invoiceId }: { portfolioId: Id; invoiceId: Id }) {
  const [page, setPage] = useState(1);
  const reminders = useEntity(['invoice', portfolioId, invoiceId, 'reminders', page], () =>
    remindersApi.forInvoice(portfolioId, invoiceId, page),
  );
  return (
    <Card>
      <CardHeader>
        <CardTitle>Payment Reminders</CardTitle>
      </CardHeader>
      <CardContent>
        <DataTable
          label="Payment reminders"
          columns={COLUMNS}
          rows={reminders.data?.items ?? []}
          rowKey={(r) => r.id}
          loading={reminders.loading}
          error={reminders.error}
          empty="No reminder sent yet."
          paging={
            reminders.data && {
              page,
              totalPages: reminders.data.pagination.total_pages,
              total: reminders.data.total,
              onPage: setPage,
            }
          }
        />
      </CardContent>
    </Card>
  );
}
