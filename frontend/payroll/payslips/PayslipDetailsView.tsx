import { useParams } from 'react-router';
import { errorMessage } from '@/core/api';
import { formatMoney } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { EmployerBlock, Labelled, str } from './PayslipHeader';
import { PayslipPage, PayslipParties, PayslipPending } from './PayslipPage';
import { AllowancesTable, DeductionsTable, EarningsTable, PayslipTable } from './PayslipTables';
import { employeeFacts, payslipFigures, payslipStatus, shortDate } from './payslipRules';
import { loadEmployeeFor, loadPayslipById, PayslipNotFound, useEmployer, useHandedOver } from './usePayslipLoad';

export default function PayslipDetailsView() {
  const { employeeId = '', payslipId = '' } = useParams();
  const { employer, logoUrl, currency, portfolioId } = useEmployer();
  const handedEmployee = useHandedOver('employee');
  const loaded = useResource(
    portfolioId === undefined
      ? null
      : async () => {
          try {
            const payslip = await loadPayslipById(portfolioId, payslipId);
            const employee =
              handedEmployee ??
              (await loadEmployeeFor(portfolioId, [payslip.employee_record_id, employeeId, payslip.employee_id]));
            return { payslip, employee };
          } catch (error) {
            throw new Error(error instanceof PayslipNotFound ? error.message : errorMessage(error, 'Failed to load payslip'));
          }
        },
    [portfolioId, payslipId, employeeId],
    { errorMessage: 'Failed to load payslip' },
  );

  if (!loaded.data) return <PayslipPending title="Payslip Details" error={loaded.error} />;
  const { payslip, employee } = loaded.data;
  const person = employee ?? payslip;
  const f = payslipFigures(payslip);
  const address = [
    employer.address_street ?? employer.address_line1 ?? employer.street,
    employer.address_city ?? employer.city,
    employer.address_province ?? employer.province ?? employer.state,
    employer.address_postal_code ?? employer.postal_code ?? employer.zip,
    employer.address_country ?? employer.country,
  ]
    .map(str)
    .filter(Boolean)
    .join(', ');

  return (
    <PayslipPage title="Payslip Details" onPrint={() => window.print()} printable>
      <EmployerBlock employer={employer} logoUrl={logoUrl}>
        <Labelled label="Company: " value={employer.name} />
        {str(employer.trading_name) !== str(employer.name) ? (
          <Labelled label="Trading As: " value={employer.trading_name} />
        ) : null}
        <Labelled label="Reg No: " value={employer.registration_number} />
        <Labelled label="Phone: " value={employer.phone_number} />
        <Labelled label="Email: " value={employer.email} />
        {address ? <p>{address}</p> : null}
        <Labelled label="Currency: " value={currency} />
      </EmployerBlock>
      <PayslipParties
        employee={
          <>
            <p className="font-semibold">{`${str(person.first_name)} ${str(person.last_name)}`.trim()}</p>
            {employeeFacts(payslip, employee).map(([label, value]) => (
              <Labelled key={label} label={`${label}: `} value={value} />
            ))}
            <Labelled label="Payment Date: " value={shortDate(payslip.payment_date)} />
          </>
        }
        payslip={
          <>
            <Labelled label="Run #: " value={payslip.run_number} />
            <Labelled label="Payslip #: " value={payslip.payslip_number ?? payslip.payroll_run_id} />
            {payslip.period_start && payslip.period_end ? (
              <p>
                Period: {shortDate(payslip.period_start)} – {shortDate(payslip.period_end)}
              </p>
            ) : null}
            <Labelled label="Working days: " value={payslip.days_text} />
            <Labelled label="Tax table: " value={payslip.tax_year} />
            <Labelled label="Status: " value={payslipStatus(payslip)} />
          </>
        }
      />
      <EarningsTable figures={f} currency={currency} />
      <DeductionsTable figures={f} currency={currency} />
      {f.credit !== 0 ? (
        <p className="text-sm" data-figure="Medical credit">
          Medical scheme fees tax credit (reduces PAYE): {formatMoney(f.credit, currency)}
        </p>
      ) : null}
      <AllowancesTable figures={f} currency={currency} />
      <table className="w-full text-sm">
        <caption className="py-2 text-left font-medium">Summary</caption>
        <tbody>
          <tr className="border-b">
            <th className="py-2 text-left font-normal">Gross Earnings</th>
            <td className="py-2 text-right">{formatMoney(f.gross, currency)}</td>
          </tr>
          <tr className="border-b">
            <th className="py-2 text-left font-normal">Total Deductions</th>
            <td className="py-2 text-right">{formatMoney(f.totalDeductions, currency)}</td>
          </tr>
          <tr className="border-b">
            <th className="py-2 text-left">Net Pay</th>
            <td className="py-2 text-right font-semibold" data-testid="net-pay">
              {formatMoney(f.net, currency)}
            </td>
          </tr>
          {f.contributions.length > 0 ? (
            <tr>
              <th className="py-2 text-left font-normal">Employer Contributions (Info)</th>
              <td className="py-2 text-right">{formatMoney(f.contributionsTotal, currency)}</td>
            </tr>
          ) : null}
        </tbody>
      </table>
      {f.contributions.length > 0 ? (
        <PayslipTable
          caption="Employer Contributions (Company Paid)"
          columns={['Name', 'Amount']}
          rows={f.contributions.map((c) => [c.name, formatMoney(c.amount, currency)])}
          total={{ label: 'Total Employer Contributions', value: formatMoney(f.contributionsTotal, currency) }}
        />
      ) : null}
      {str(payslip.tax_notice) ? <p className="text-sm text-muted-foreground">{str(payslip.tax_notice)}</p> : null}
      <footer className="space-y-6 text-xs text-muted-foreground">
        <p>
          This payslip is system generated on {new Date().toLocaleDateString('en-ZA')}. Net Pay represents earnings minus
          deductions. Please report discrepancies within 5 business days.
        </p>
        <div className="grid grid-cols-2 gap-8">
          <p className="border-t pt-2">Employee Signature</p>
          <p className="border-t pt-2">Authorized Signature</p>
        </div>
      </footer>
    </PayslipPage>
  );
}
