import { useParams } from 'react-router';
import { formatMoney } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { EmployerBlock, Labelled, str } from './PayslipHeader';
import { PayslipPage, PayslipParties, PayslipPending } from './PayslipPage';
import { AllowancesTable, CreditAndEmployer, DeductionsTable, EarningsTable, PayslipTable, TotalBoxes } from './PayslipTables';
import { payslipDocument, printWhenReady } from './payslipDocument';
import { employeeFacts, employerAddress, formatPeriod, payslipFigures, payslipStatus, shortDate } from './payslipRules';
import { loadEmployeeFor, loadPayslipForRun, PayslipNotFound, useEmployer, useHandedOver } from './usePayslipLoad';

export default function PayslipView() {
  const { employeeId = '', runId = '' } = useParams();
  const { employer, logoUrl, currency, portfolioId } = useEmployer();
  const handedPayslip = useHandedOver('payslip');
  const handedEmployee = useHandedOver('employee');
  const loaded = useResource(
    portfolioId === undefined
      ? null
      : async () => {
          try {
            const payslip = handedPayslip ?? (await loadPayslipForRun(portfolioId, employeeId, runId));
            const employee = handedEmployee ?? (await loadEmployeeFor(portfolioId, [payslip.employee_record_id, employeeId]));
            return { payslip, employee };
          } catch (error) {
            throw new Error(error instanceof PayslipNotFound ? error.message : 'Could not load payslip');
          }
        },
    [portfolioId, employeeId, runId],
    { errorMessage: 'Could not load payslip' },
  );
  if (!loaded.data) return <PayslipPending title="Payslip" error={loaded.error} />;
  const { payslip, employee } = loaded.data;
  const person = employee ?? payslip;
  // Overtime shows on the earnings lines with its hours and rate once the payslip has rows.
  const rowsShown = Array.isArray(payslip.lines) && payslip.lines.length > 0;
  const f = payslipFigures(payslip);
  const address = employerAddress(employer);
  const industry = [str(employer.industry), str(employer.status)].filter(Boolean).join(' • ');

  const print = () => {
    const win = window.open('', '_blank');
    if (!win) return;
    win.document.open();
    win.document.write(payslipDocument(payslip, employer, employee, logoUrl));
    win.document.close();
    void printWhenReady(win);
  };

  return (
    <PayslipPage title="Payslip" onPrint={print}>
      <EmployerBlock employer={employer} logoUrl={logoUrl}>
        {address ? <p>{address}</p> : null}
        {industry ? <p>{industry}</p> : null}
        <Labelled label="Currency: " value={currency} />
      </EmployerBlock>
      <PayslipParties
        employee={
          <>
            <p className="font-semibold">{`${str(person.first_name)} ${str(person.last_name)}`.trim()}</p>
            {employeeFacts(payslip, employee).map(([label, value]) => (
              <Labelled key={label} label={`${label}: `} value={value} />
            ))}
          </>
        }
        payslip={
          <>
            <Labelled label="Run #: " value={payslip.run_number} />
            <Labelled label="Payment Date: " value={shortDate(payslip.payment_date)} />
            <Labelled label="Period: " value={formatPeriod(payslip.period_start, payslip.period_end)} />
            <Labelled label="Payslip #: " value={payslip.payslip_number ?? payslip.payroll_run_id} />
            <Labelled label="Working days: " value={payslip.days_text} />
            <Labelled label="Tax table: " value={payslip.tax_year} />
            <Labelled label="Status: " value={payslipStatus(payslip)} />
          </>
        }
      />
      <EarningsTable figures={f} currency={currency} />
      <DeductionsTable figures={f} currency={currency} />
      <TotalBoxes figures={f} currency={currency} />
      <CreditAndEmployer figures={f} currency={currency} />
      <AllowancesTable figures={f} currency={currency} />
      {f.overtime.length > 0 && !rowsShown ? (
        <PayslipTable
          caption="Overtime Details"
          columns={['Date', 'Hours', 'Rate', 'Amount']}
          rows={f.overtime.map((o) => [str(o.date).slice(0, 10), str(o.hours), str(o.rate), formatMoney(o.amount, currency)])}
        />
      ) : null}
      {f.commissions.length > 0 && !rowsShown ? (
        <PayslipTable
          caption="Commissions"
          columns={['ID', 'Description', 'Date', 'Amount']}
          rows={f.commissions.map((c) => [
            str(c.id),
            str(c.description) || '—',
            str(c.entry_date) || '—',
            formatMoney(c.amount, currency),
          ])}
        />
      ) : null}
      {str(payslip.tax_notice) ? <p className="text-sm text-muted-foreground">{str(payslip.tax_notice)}</p> : null}
      <section className="text-sm text-muted-foreground">
        <h2 className="font-medium text-foreground">Metadata</h2>
        <Labelled label="Notes: " value={payslip.notes} />
        <Labelled label="Created: " value={payslip.created_at} />
        <Labelled label="Updated: " value={payslip.updated_at} />
      </section>
    </PayslipPage>
  );
}
